#pragma once
// Starts the platform transfer of one HTTP::Request and calls back once it completed.

#include <functional>
#include <memory>

#include "platform/net/http_client.h"

namespace HTTP {

class Request;

class ResponseAsyncHandler {
public:
    // Hands the request to `client` (used only during this call); the
    // platform's answer is moved into the request and `callback` runs on the
    // main thread, inside the client's dispatch, when the transfer ends. The
    // client keeps the request alive until then.
    void Send(Platform::HttpClient& client, std::shared_ptr<Request> request, std::function<void()> callback);
};

}  // namespace HTTP
