/*
 * Requests the level list and turns each answer into stages in play order for the delegate. Cached
 * and network answers share one handler, so a single GetLevels call can report to the delegate
 * more than once.
 */
#include "backend/levels/level_server.h"

#include "backend/levels/level_order.h"
#include "backend/levels/level_request.h"
#include "backend/cache/response_object_handler.h"
#include "engine/type_name.h"

namespace GameRequests {

using SVServer::Server::CacheSearchCriteria;

LevelServer::LevelServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<LevelServer>()), m_delegate(myDelegate) {}

void LevelServer::GetLevels() {
    SVServer::Requests::BaseOptions options;
    options.cacheTimeOut = LEVELS_CACHE_TIME;
    options.requestGroupId = GetRequestGroup();
    LevelRequest::GetLevels(options, CacheSearchCriteria::ForType<Level>(), {CacheSearchCriteria::ForType<LevelOrder>()},
                            Bind(&LevelServer::Failed), Bind(&LevelServer::Arrived), Bind(&LevelServer::Arrived));
}

void LevelServer::Failed(const SVCore::Utils::JsonTable& error) {
    if (m_delegate) m_delegate->GetLevelsFail(error);
}

void LevelServer::Arrived(const SVServer::Server::ResponseHandlerPtr& handler) {
    // A null handler counts as a missing order and ends in Failed.
    std::shared_ptr<LevelOrder> order = handler ? handler->GetHelperObject<LevelOrder>() : nullptr;
    if (!order) {
        Failed(SVCore::Utils::JsonTable{{"code", MISSING_ORDER_CODE}, {"status", MISSING_ORDER_STATUS}});
        return;
    }
    std::vector<std::shared_ptr<Level>> levels;
    // An order whose id list is unset still reports success, with an empty list.
    if (order->orderedLevelIDs) {
        levels.reserve(order->orderedLevelIDs->size());
        // Ids a, b, c with no hit for b give three entries, the middle one null, so receivers must
        // check each pointer.
        for (const std::string& id : *order->orderedLevelIDs) levels.push_back(handler->GetHit<Level>(id));
    }
    if (m_delegate) m_delegate->GetLevelsSuccess(levels);
}

}  // namespace GameRequests
