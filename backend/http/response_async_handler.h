#pragma once
// Starts the platform transfer of one HTTP::Request and calls back once it completed.

#include <functional>
#include <memory>

namespace HTTP {

class Request;

class ResponseAsyncHandler {
public:
    // Keeps the request and hands it to the platform client; `callback` runs
    // on the main thread (inside the dispatcher's update) when the transfer ends.
    void Send(std::shared_ptr<Request> request, std::function<void()> callback);

    Request* m_request = nullptr;
};

}  // namespace HTTP
