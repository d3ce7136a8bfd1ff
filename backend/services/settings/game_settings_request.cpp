#include "backend/services/settings/game_settings_request.h"

#include <utility>

#include "backend/queue/server_access.h"

namespace SVServer::Requests {

void GameSettingsRequest::RequestGameSettings(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                              Server::ResponseCallback successCallback,
                                              Server::ResponseCallback cacheCallback) {
    Server::Request request;
    request.method = "GET";
    request.endpoint = ENDPOINT;
    request.cacheToDisk = true;
    request.cacheObjectIDs = std::vector<std::string>{CACHE_OBJECT_ID};
    options.UpdateArgs(request.requestData.args);
    ServerAccess::AddRequest(std::move(request), options.requestGroupId.value_or(std::string()), std::move(errorCallback),
                             std::move(successCallback), std::move(cacheCallback), options.cacheTimeOut);
}

}  // namespace SVServer::Requests
