#pragma once
// Request builder of the store's catalogue: GET "products", written to the
// cache file, with the hit and helper criteria given; held back while the back
// end has frozen requests.

#include <vector>

#include "backend/queue/cache_search_criteria.h"
#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"

namespace SVServer::Requests {

class ProductRequests {
public:
    // Adds nothing to the base options.
    class GetProductsOptions : public BaseOptions {};

    static void GetProducts(const GetProductsOptions& options, Server::CacheSearchCriteria cacheSearchHit,
                            std::vector<Server::CacheSearchCriteria> cacheSearchHelper,
                            Server::ErrorCallback errorCallback, Server::ResponseCallback successCallback,
                            Server::ResponseCallback cacheCallback);
};

}  // namespace SVServer::Requests
