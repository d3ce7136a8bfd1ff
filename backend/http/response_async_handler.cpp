#include "backend/http/response_async_handler.h"

#include "backend/http/http_request.h"

namespace HTTP {

void ResponseAsyncHandler::Send(Platform::HttpClient& client, std::shared_ptr<Request> request,
                                std::function<void()> callback) {
    Platform::HttpRequest platformRequest;
    platformRequest.method = request->m_method;
    platformRequest.url = request->m_uri;
    // One header per name; of several values the last one is sent.
    for (const auto& [name, values] : request->m_headers.Entries())
        if (!values.empty()) platformRequest.headers.push_back({name, values.back()});
    if (request->m_bodyRaw) platformRequest.body = *request->m_bodyRaw;
    // A signed body and its headers never follow a redirect to another origin.
    platformRequest.redirects = Platform::RedirectRule::SameOrigin;
    platformRequest.maxBodyBytes = Request::MAX_ANSWER_BYTES;
    // No time-out of our own: the platform's connect and stall limits end a
    // dead transfer, and a slow one that keeps moving completes.

    Request* target = request.get();
    target->m_webRequest.id = client.Send(
        std::move(platformRequest),
        [request = std::move(request), callback = std::move(callback)](Platform::HttpResponse&& answer) {
            request->m_webRequest.result = std::move(answer);
            request->m_webRequest.done = true;
            callback();
        });
}

}  // namespace HTTP
