/*
 * Keeps a single offset between server and device time, replaced by each believable answer and
 * added to the device clock on every read.
 */
#include "backend/client/server_clock.h"

#include <string>

#include "backend/client/saturating_math.h"
#include "core/utils/time_utils.h"
#include "engine/log.h"

namespace SVServer::Server {

void ServerClock::TakeServerTime(int64_t serverTime) {
    // Saturating keeps an extreme serverTime, such as the lowest int64_t, from overflowing; the
    // result then fails the range check.
    int64_t offset = SaturatingSub(serverTime, SVCore::Utils::TimeUtils::GetEpochTimeMills());
    if (offset > MAX_SERVER_TIME_OFFSET_MS || offset < -MAX_SERVER_TIME_OFFSET_MS) {
        Engine::Log::Warning("Server: answer time " + std::to_string(serverTime) +
                             " ignored: more than ten years off the device clock");
        return;
    }
    m_offset = offset;
}

int64_t ServerClock::GetServerAdjustedEpochTimeMills() const {
    return SaturatingAdd(SVCore::Utils::TimeUtils::GetEpochTimeMills(), m_offset);
}

}  // namespace SVServer::Server
