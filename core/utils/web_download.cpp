/*
 * Sends one GET through the shared HTTP client and turns the answer into a texture or an error
 * text. The constructor checks the address and sends the request; the completion handler later
 * fills the State that the accessors read. That handler holds the State only weakly, so the
 * download object alone decides how long the result lives.
 */
#include "core/utils/web_download.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "engine/texture_decoder.h"
#include "platform/reset_hooks.h"

namespace SVCore::Utils {

namespace {

std::shared_ptr<Platform::HttpClient>& SharedClient() {
    static std::shared_ptr<Platform::HttpClient> s_client;
    return s_client;
}

std::shared_ptr<Platform::HttpClient> Client() {
    std::shared_ptr<Platform::HttpClient>& client = SharedClient();
    if (!client) client = std::make_shared<Platform::HttpClient>();
    return client;
}

// A new run starts with a new client; downloads still alive keep the old one
// until they go.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { SharedClient().reset(); });

// The prefix must be given in lower case, because only the characters of the text are lowered
// before comparing.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool WebDownload::IsWebAddress(const std::string& url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (StartsWithIgnoreCase(url, scheme) && url.size() > scheme.size()) return true;
    return false;
}

WebDownload::WebDownload(const std::string& url) : m_state(std::make_shared<State>()) {
    if (!IsWebAddress(url)) {
        m_state->done = true;
        m_state->error = "unsupported URL scheme";
        return;
    }
    Platform::HttpRequest request;
    request.url = url;
    request.maxBodyBytes = MAX_BODY_BYTES;
    // A picture may live behind a redirect to another host (it goes out as a
    // plain GET without headers; never from https to http).
    request.redirects = Platform::RedirectRule::AnyOrigin;
    m_client = Client();
    std::weak_ptr<State> weak = m_state;
    m_id = m_client->Send(std::move(request), [weak](Platform::HttpResponse&& response) {
        // Empty once the download object has been destroyed; the answer is then dropped before the
        // cost of decoding it.
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        state->done = true;
        if (!response.IsSuccess()) {
            state->error = response.ErrorText();
            // Callers recognise a failure by a non-empty error, so a failed answer without a text
            // of its own still gets one.
            if (state->error.empty()) state->error = "download failed";
            return;
        }
        Engine::TextureDecoder::Result decoded = Engine::TextureDecoder::Decode(response.body);
        if (!decoded.texture) {
            state->error = "undecodable image: " + decoded.error;
            return;
        }
        state->texture = std::make_shared<const Engine::Texture>(std::move(*decoded.texture));
        state->body = std::move(response.body);
    });
}

WebDownload::~WebDownload() {
    // A refused address never got a client, and a finished transfer has nothing left to cancel.
    if (m_client && !m_state->done) m_client->Cancel(m_id);
}

void WebDownload::DispatchFinished() {
    if (const std::shared_ptr<Platform::HttpClient>& client = SharedClient()) client->DispatchCompletions();
}

bool WebDownload::WaitForTransfers(std::chrono::milliseconds timeout) {
    const std::shared_ptr<Platform::HttpClient>& client = SharedClient();
    return !client || client->WaitUntilIdle(timeout);
}

}  // namespace SVCore::Utils
