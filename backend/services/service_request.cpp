/*
 * Builds requests and hands them to a queue. Make writes the method, endpoint and arguments; the
 * caller may then set further fields before Submit, which takes the request over. One Submit looks
 * up the registered client's queue and forwards to the other, which makes the actual queue call.
 */
#include "backend/services/service_request.h"

#include <utility>

#include "backend/queue/request_queue_registry.h"
#include "backend/queue/status_codes.h"

namespace SVServer::Requests {

Server::Request ServiceRequest::Make(std::string method, std::string endpoint, const BaseOptions& options) {
    Server::Request request;
    request.method = std::move(method);
    request.endpoint = std::move(endpoint);
    // The arguments are written now, so changing the options after Make no longer affects them.
    options.UpdateArgs(request.requestData.args);
    return request;
}

void ServiceRequest::Submit(Server::Request request, const BaseOptions& options, Server::ErrorCallback errorCallback,
                            Server::ResponseCallback finishedCallback, Server::ResponseCallback cacheCallback) {
    // The queue is looked up on each submission and not stored, so a client registered later is
    // found by the next call.
    Server::IRequestQueue* queue = Server::RequestQueueRegistry::ForRegisteredClient();
    if (!queue) {
        // Without a client nothing would ever answer; the requester hears so at once.
        if (errorCallback)
            errorCallback(
                SVCore::Utils::JsonTable{{"code", Server::StatusCodes::NO_CODE_RETURNED}, {"status", NO_CLIENT_STATUS}});
        // Must leave here, since the queue is dereferenced below. The finished and cache callbacks
        // are never called on this path.
        return;
    }
    Submit(*queue, std::move(request), options, std::move(errorCallback), std::move(finishedCallback),
           std::move(cacheCallback));
}

void ServiceRequest::Submit(Server::IRequestQueue& queue, Server::Request request, const BaseOptions& options,
                            Server::ErrorCallback errorCallback, Server::ResponseCallback finishedCallback,
                            Server::ResponseCallback cacheCallback) {
    // An unset group id goes to the queue as an empty string.
    queue.QueueRequest(std::move(request), options.requestGroupId.value_or(std::string()), std::move(errorCallback),
                       std::move(finishedCallback), std::move(cacheCallback), options.cacheTimeOut,
                       NO_RESPONSE_TIMEOUT);
}

}  // namespace SVServer::Requests
