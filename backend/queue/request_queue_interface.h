#pragma once
// What the request builders need of the back-end client: a way to queue one
// request. The client (Server) implements it; the builders below it take it
// by reference or find the registered one (RequestQueueRegistry), so they
// never name the client's class.

#include <cstdint>
#include <string>

#include "backend/queue/queue_callbacks.h"
#include "backend/queue/request.h"

namespace SVServer::Server {

class IRequestQueue {
public:
    virtual ~IRequestQueue() = default;

    // Queues one request; returns its queue key. Identical requests merge, and
    // a fresh cached answer may reach `finishedCallback` inside this call.
    // Arguments that cannot be encoded fail the request at once through the
    // error callback and give the empty key.
    virtual std::string QueueRequest(Request request, std::string groupId, ErrorCallback errorCallback,
                                     ResponseCallback finishedCallback, ResponseCallback cacheCallback,
                                     int64_t cacheTimeout, float responseTimeout) = 0;
};

}  // namespace SVServer::Server
