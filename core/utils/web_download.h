#pragma once
// One GET of a picture over the platform HTTP client, read by polling on the
// main thread: progress, completion, the error text, the received bytes and
// the decoded texture.
//
// All downloads share one client (class-wide, made on first use, dropped by
// the run's reset). A finished transfer reaches its download only inside
// DispatchFinished(), which the owners call once per frame on the main
// thread; the answer is decoded there. Limits against a hostile server: only
// http and https, redirects only as the platform allows them, and an answer
// body over MAX_BODY_BYTES fails the download. An answer that does not decode
// as a picture is an error, never an empty texture.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/texture.h"
#include "platform/net/http_client.h"

namespace SVCore::Utils {

class WebDownload {
public:
    static constexpr std::size_t MAX_BODY_BYTES = std::size_t{16} * 1024 * 1024;

    // Starts the transfer at once. An address that is not http or https fails
    // without a transfer (the error is readable at once).
    explicit WebDownload(const std::string& url);
    // Drops the transfer when it has not finished: its answer is never decoded.
    ~WebDownload();
    WebDownload(const WebDownload&) = delete;
    WebDownload& operator=(const WebDownload&) = delete;

    // Hands every finished transfer to its download (main thread only).
    static void DispatchFinished();
    // Waits until no transfer is in progress (every one awaits dispatch);
    // false when that did not happen within `timeout`. For tests and tools.
    static bool WaitForTransfers(std::chrono::milliseconds timeout);
    // True when the address is an absolute http or https one.
    static bool IsWebAddress(const std::string& url);

    // 0 until the answer is in, then 1 (the platform client reports no partial progress).
    float Progress() const { return m_state->done ? 1.0f : 0.0f; }
    // The answer is in and decoded, or the download failed.
    bool IsDone() const { return m_state->done; }
    // Empty on success; else the transport error, the status line of a
    // non-2xx answer, or why the body did not decode.
    const std::string& Error() const { return m_state->error; }
    // The body as received and its picture; empty and none unless done without error.
    const std::string& Bytes() const { return m_state->body; }
    std::string TakeBytes() { return std::move(m_state->body); }
    const std::shared_ptr<const Engine::Texture>& Texture() const { return m_state->texture; }

private:
    struct State {
        bool done = false;
        std::string error;
        std::string body;
        std::shared_ptr<const Engine::Texture> texture;
    };

    std::shared_ptr<State> m_state;
    // The client the transfer went to; the transfer is cancelled there when
    // this download goes first. Shared, so a reset of the class-wide client
    // cannot leave this pointing at a destroyed one.
    std::shared_ptr<Platform::HttpClient> m_client;
    Platform::HttpRequestId m_id = 0;
};

}  // namespace SVCore::Utils
