#pragma once
// Request builder of the remote settings document: GET "games-settings",
// written to the cache file, and found in the object cache by the document's
// object id "settings", so that a cached copy answers at once (fresh: success
// callback, stale: cache callback before the request is sent).

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"

namespace SVServer::Requests {

class GameSettingsRequest {
public:
    static constexpr const char* ENDPOINT = "games-settings";
    static constexpr const char* CACHE_OBJECT_ID = "settings";

    static void RequestGameSettings(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                    Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback);
};

}  // namespace SVServer::Requests
