#pragma once
// The back end's clock as the client knows it: the offset of the device clock
// taken from the "time" of the last answer that had a believable one. Cached
// answers are stamped and aged by it, and queued requests carry it.

#include <cstdint>

namespace SVServer::Server {

class ServerClock {
public:
    // The largest offset taken from an answer's "time" (ten years): a clock
    // further off is a broken or hostile answer, and its offset would stamp
    // cached answers with times that stay fresh for ever.
    static constexpr int64_t MAX_SERVER_TIME_OFFSET_MS = 10LL * 36525 * 24 * 3600 * 1000 / 100;

    // Takes the offset of an answer's server time (ms since 1970 UTC) when it
    // lies within MAX_SERVER_TIME_OFFSET_MS; otherwise logs a warning and
    // keeps the last offset.
    void TakeServerTime(int64_t serverTime);
    // Milliseconds to add to the device clock to get the server clock; 0 until an answer told.
    int64_t GetUTCOffset() const { return m_offset; }
    // The device clock plus the offset, held at the ends of the range.
    int64_t GetServerAdjustedEpochTimeMills() const;

private:
    int64_t m_offset = 0;
};

}  // namespace SVServer::Server
