#pragma once
// The request service of the cross-promotion list, owned by the
// cross-promotion manager, which implements its IDelegate. One answer holds
// the CrossPromotionAd hits in the order to use and their
// CrossPromotionLocationInfo records as helper objects keyed by the ads'
// `locationId`. A stale cached answer goes to GetCrossPromotionCache, the
// network (or a fresh cached) answer to GetCrossPromotionSuccess, a failure,
// without details, to GetCrossPromotionFailed. A callback may arrive before
// GetCrossPromotion has returned.

#include <cstdint>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class CrossPromotionServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void GetCrossPromotionSuccess(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetCrossPromotionCache(const Server::ResponseHandlerPtr& objHandler) = 0;
        virtual void GetCrossPromotionFailed() = 0;
    };

    explicit CrossPromotionServer(IDelegate* myDelegate);

    // Goes out without a group id.
    void GetCrossPromotion(int32_t cacheTimeout = 0);

private:
    void Failed(const SVCore::Utils::JsonTable& error);
    void Arrived(const Server::ResponseHandlerPtr& handler);
    void FromCache(const Server::ResponseHandlerPtr& handler);

    // The manager that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace SVServer::Requests
