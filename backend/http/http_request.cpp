#include "backend/http/http_request.h"

#include <stdexcept>

#include "backend/http/http_response.h"
#include "backend/model/json.h"
#include "backend/http/response_async_handler.h"
#include "backend/http/response_callback_dispatcher.h"

namespace HTTP {

Request::Request(std::string method_, std::string uri_) : method(std::move(method_)), uri(std::move(uri_)) {}

Request::Request(std::string method_, std::string uri_, bool useCache_)
    : method(std::move(method_)), uri(std::move(uri_)), useCache(useCache_) {}

Request::Request(std::string method_, std::string uri_, const SVCore::Utils::JsonTable& data)
    : method(std::move(method_)), uri(std::move(uri_)) {
    // The codec writes pure ASCII (every other character escaped), which is valid UTF-8.
    m_bodyRaw = JSON::JsonEncode(SVCore::Utils::JsonValue(data));
    AddHeader("Content-Type", "application/json");
}

Request::~Request() = default;

void Request::Send(Callback callback) {
    if (webRequest.sent) throw std::logic_error("HTTP request sent twice: " + method + " " + uri);
    completedCallback = std::move(callback);
    webRequest.sent = true;
    GetResponse();
}

void Request::GetResponse() {
    response = std::make_shared<Response>(*this);
    m_responseHandler = std::make_unique<ResponseAsyncHandler>();
    std::shared_ptr<Request> self = shared_from_this();
    m_responseHandler->Send(self, [self] { ResponseCallbackDispatcher::Singleton()->Enqueue(self); });
}

// ---- Response ----

std::string Response::Text() const { return request->webRequest.result.body; }

std::string Response::message() const {
    const std::string& error = request->webRequest.result.error;
    return error.empty() ? std::string("OK") : error;
}

long Response::status() const { return request->webRequest.result.status; }

// ---- ResponseAsyncHandler ----

void ResponseAsyncHandler::Send(std::shared_ptr<Request> request, std::function<void()> callback) {
    m_request = request.get();
    Platform::HttpRequest platformRequest;
    platformRequest.method = request->method;
    platformRequest.url = request->uri;
    // One header per name; of several values the last one is sent.
    for (const auto& [name, values] : request->headers.Entries())
        if (!values.empty()) platformRequest.headers.push_back({name, values.back()});
    if (request->BodyRaw()) platformRequest.body = *request->BodyRaw();
    // No time-out of our own: the platform's transport limit ends a stuck transfer.

    Platform::HttpClient& client = ResponseCallbackDispatcher::Singleton()->Client();
    request->webRequest.id =
        client.Send(std::move(platformRequest), [request, callback = std::move(callback)](const Platform::HttpResponse& r) {
            request->webRequest.result = r;
            request->webRequest.done = true;
            callback();
        });
}

}  // namespace HTTP
