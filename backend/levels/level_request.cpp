/*
 * Builds the GET request for the level list and passes it on with the caller's error, success and
 * cache callbacks.
 */
#include "backend/levels/level_request.h"

#include <utility>

#include "backend/services/service_request.h"

namespace GameRequests {

using SVServer::Requests::ServiceRequest;

void LevelRequest::GetLevels(const SVServer::Requests::BaseOptions& options,
                             SVServer::Server::CacheSearchCriteria cacheSearch,
                             std::vector<SVServer::Server::CacheSearchCriteria> helperCacheSearch,
                             SVServer::Server::ErrorCallback errorCallback,
                             SVServer::Server::ResponseCallback successCallback,
                             SVServer::Server::ResponseCallback cacheCallback) {
    SVServer::Server::Request request = ServiceRequest::Make("GET", "vantrel/levels", options);
    // These fields must be filled before Submit, because the request is moved into it and later
    // changes here would not reach it.
    request.cacheToDisk = true;
    request.hitCacheSearch = std::move(cacheSearch);
    request.helperCacheSearch = std::move(helperCacheSearch);
    // Only options stays unmoved, being a const reference used by both Make and Submit.
    ServiceRequest::Submit(std::move(request), options, std::move(errorCallback), std::move(successCallback),
                           std::move(cacheCallback));
}

}  // namespace GameRequests
