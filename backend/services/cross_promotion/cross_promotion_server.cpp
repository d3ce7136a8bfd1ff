/*
 * Sends the cross-promotion request and turns its outcome into a call on the delegate.
 * GetCrossPromotion binds one private handler per outcome, and the handlers do nothing when the
 * delegate is null.
 */
#include "backend/services/cross_promotion/cross_promotion_server.h"

#include "backend/services/cross_promotion/cross_promotion_request.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

CrossPromotionServer::CrossPromotionServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<CrossPromotionServer>()), m_delegate(myDelegate) {}

void CrossPromotionServer::GetCrossPromotion(int32_t cacheTimeout) {
    BaseOptions options;
    options.cacheTimeOut = cacheTimeout;
    // The order is error, success, cache. The last two share one type, so swapping them would
    // still compile and would report a stale answer as a fresh one.
    CrossPromotionRequest::RequestCrossPromotion(options, Bind(&CrossPromotionServer::Failed),
                                                 Bind(&CrossPromotionServer::Arrived),
                                                 Bind(&CrossPromotionServer::FromCache));
}

// The error table is dropped here because the delegate's failure method takes no details.
void CrossPromotionServer::Failed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->GetCrossPromotionFailed();
}

void CrossPromotionServer::Arrived(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetCrossPromotionSuccess(handler);
}

void CrossPromotionServer::FromCache(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->GetCrossPromotionCache(handler);
}

}  // namespace SVServer::Requests
