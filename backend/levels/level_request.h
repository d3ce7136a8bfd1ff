#pragma once
// Request builder of the level list: GET "vantrel/levels", written to the
// cache file, with the hit and helper criteria given; held back while the back
// end has frozen requests.

#include <vector>

#include "backend/queue/cache_search_criteria.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"

namespace GameRequests {

class LevelRequest {
public:
    static void GetLevels(const SVServer::Requests::BaseOptions& options, SVServer::Server::CacheSearchCriteria cacheSearch,
                          std::vector<SVServer::Server::CacheSearchCriteria> helperCacheSearch,
                          SVServer::Server::ErrorCallback errorCallback,
                          SVServer::Server::ResponseCallback successCallback,
                          SVServer::Server::ResponseCallback cacheCallback);
};

}  // namespace GameRequests
