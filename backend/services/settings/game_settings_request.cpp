/*
 * Builds one GET request from the caller's options, marks it for both the disk and the object
 * cache, and submits it with the three callbacks.
 */
#include "backend/services/settings/game_settings_request.h"

#include <string>
#include <utility>
#include <vector>

#include "backend/services/service_request.h"

namespace SVServer::Requests {

void GameSettingsRequest::RequestGameSettings(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                              Server::ResponseCallback successCallback,
                                              Server::ResponseCallback cacheCallback) {
    Server::Request request = ServiceRequest::Make("GET", ENDPOINT, options);
    request.cacheToDisk = true;
    request.cacheObjectIDs = std::vector<std::string>{CACHE_OBJECT_ID};
    // The options go in again beside the request already made from them. The request and callbacks
    // are moved, so nothing here may use them afterwards.
    ServiceRequest::Submit(std::move(request), options, std::move(errorCallback), std::move(successCallback),
                           std::move(cacheCallback));
}

}  // namespace SVServer::Requests
