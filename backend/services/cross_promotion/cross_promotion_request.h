#pragma once
// Request builder of the cross-promotion list: GET "cross-promotion", written
// to the cache file, without cache search criteria (a cached answer is the one
// filed under the request); held back while the back end has frozen requests.

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_options.h"

namespace SVServer::Requests {

class CrossPromotionRequest {
public:
    static void RequestCrossPromotion(const BaseOptions& options, Server::ErrorCallback errorCallback,
                                      Server::ResponseCallback successCallback, Server::ResponseCallback cacheCallback);
};

}  // namespace SVServer::Requests
