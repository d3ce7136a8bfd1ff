#pragma once
// The steps every request builder shares: a Request with its method, endpoint
// and arguments (written by the options), and its submission to the request
// queue, with the options' group id and cache time-out and no response
// time-out.

#include <optional>
#include <string>
#include <vector>

#include "backend/queue/cache_search_criteria.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/queue/request.h"
#include "backend/queue/request_queue_interface.h"
#include "backend/services/base_options.h"

namespace SVServer::Requests {

class ServiceRequest {
public:
    // Every service submits without a response time-out.
    static constexpr float NO_RESPONSE_TIMEOUT = -1.0f;
    // Status of the error table given when no back-end client is registered
    // (its code is StatusCodes::NO_CODE_RETURNED).
    static constexpr const char* NO_CLIENT_STATUS = "No back-end client";

    // A request of `method` to `endpoint` whose arguments the options wrote.
    static Server::Request Make(std::string method, std::string endpoint, const BaseOptions& options);

    // Hands the request to the queue of the client registered with the facade
    // (Server::RequestQueueRegistry). The queue may answer at once, inside
    // this call (a cached answer); without a back-end client the error
    // callback hears of it at once.
    static void Submit(Server::Request request, const BaseOptions& options, Server::ErrorCallback errorCallback,
                       Server::ResponseCallback finishedCallback, Server::ResponseCallback cacheCallback);
    // The same, to the given queue.
    static void Submit(Server::IRequestQueue& queue, Server::Request request, const BaseOptions& options,
                       Server::ErrorCallback errorCallback, Server::ResponseCallback finishedCallback,
                       Server::ResponseCallback cacheCallback);
};

}  // namespace SVServer::Requests
