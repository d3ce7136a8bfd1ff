/*
 * Builds the GET for the cross-promotion list and submits it with the caller's three callbacks.
 */
#include "backend/services/cross_promotion/cross_promotion_request.h"

#include <utility>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

void CrossPromotionRequest::RequestCrossPromotion(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                                  Server::ResponseCallback successCallback,
                                                  Server::ResponseCallback cacheCallback) {
    Server::Request request = ServiceRequest::Make("GET", "cross-promotion", options);
    request.cacheToDisk = true;
    // The request and the callbacks are moved into Submit and must not be used after it; options
    // is a const reference and stays intact.
    ServiceRequest::Submit(std::move(request), options, std::move(errorCallback), std::move(successCallback),
                           std::move(cacheCallback));
}

}  // namespace SVServer::Requests
