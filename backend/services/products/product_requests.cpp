/*
 * Turns the catalogue options and search criteria into one request and passes it to
 * ServiceRequest, which finds the queue. The outcome comes back only through the callbacks.
 */
#include "backend/services/products/product_requests.h"

#include <utility>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

void ProductRequests::GetProducts(const GetProductsOptions& options, Server::CacheSearchCriteria cacheSearchHit,
                                  std::vector<Server::CacheSearchCriteria> cacheSearchHelper,
                                  Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                                  Server::ResponseCallback cacheCallback) {
    Server::Request request = ServiceRequest::Make("GET", "products", options);
    // The cache flag and both criteria must be set before Submit, because the request is moved
    // away there. The options are passed again since Submit reads the group id and cache time-out
    // from them.
    request.cacheToDisk = true;
    request.hitCacheSearch = std::move(cacheSearchHit);
    request.helperCacheSearch = std::move(cacheSearchHelper);
    ServiceRequest::Submit(std::move(request), options, std::move(errorCallback), std::move(successCallback),
                           std::move(cacheCallback));
}

}  // namespace SVServer::Requests
