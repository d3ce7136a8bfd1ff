#include "backend/http/http_request.h"

#include <stdexcept>

#include "backend/http/http_response.h"
#include "backend/http/response_async_handler.h"
#include "backend/http/response_callback_dispatcher.h"
#include "backend/model/json.h"

namespace HTTP {

Request::Request(std::string method, std::string uri) : m_method(std::move(method)), m_uri(std::move(uri)) {}

Request::Request(std::string method, std::string uri, bool useCache)
    : m_method(std::move(method)), m_uri(std::move(uri)), m_useCache(useCache) {}

Request::Request(std::string method, std::string uri, const SVCore::Utils::JsonTable& data)
    : m_method(std::move(method)), m_uri(std::move(uri)) {
    // The codec writes pure ASCII (every other character escaped), which is valid UTF-8.
    m_bodyRaw = JSON::JsonEncode(SVCore::Utils::JsonValue(data));
    AddHeader("Content-Type", "application/json");
}

Request::~Request() = default;

void Request::Send(Callback callback) {
    if (m_webRequest.sent) throw std::logic_error("HTTP request sent twice: " + m_method + " " + m_uri);
    m_completedCallback = std::move(callback);
    m_webRequest.sent = true;
    GetResponse();
}

void Request::GetResponse() {
    ResponseCallbackDispatcher* dispatcher = ResponseCallbackDispatcher::Singleton();
    m_response = std::make_shared<Response>(weak_from_this());
    std::shared_ptr<Request> self = shared_from_this();
    // The dispatcher's handle reads as none once it is destroyed (its client,
    // and with it this completion, goes first anyway).
    Engine::Ref<ResponseCallbackDispatcher> target(dispatcher);
    ResponseAsyncHandler().Send(dispatcher->Client(), self, [self, target] {
        if (ResponseCallbackDispatcher* live = target.Get()) live->Enqueue(self);
    });
}

void Request::RunCompletedCallback() {
    Callback callback = std::move(m_completedCallback);
    m_completedCallback = nullptr;
    if (callback) callback(*this);
}

}  // namespace HTTP
