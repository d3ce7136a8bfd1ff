/*
 * Requests the player's inventory and the item catalogue and hands the answers to the delegate.
 * Inventory answers are forwarded as handlers, with cached and network ones kept apart. Catalogue
 * answers are unpacked here into four typed lists, whichever source they came from. Both requests
 * carry this service's request group, and the handlers do nothing towards a null delegate.
 */
#include "backend/services/inventory/inventory_server.h"

#include "backend/cache/response_object_handler.h"
#include "backend/services/economy.h"
#include "backend/services/inventory/inventory.h"
#include "engine/type_name.h"

namespace SVServer::Requests {

using Server::CacheSearchCriteria;

InventoryServer::InventoryServer(IDelegate* myDelegate)
    : BaseServer(Engine::TypeName<InventoryServer>()), m_delegate(myDelegate) {}

void InventoryServer::GetInventory(int32_t cacheTime) {
    BaseOptions options;
    options.cacheTimeOut = cacheTime;
    options.requestGroupId = GetRequestGroup();
    // Inventory is both the hit type and the helper type, so cached records of that type are
    // searched for in both roles.
    Economy::GetInventory(options, CacheSearchCriteria::ForType<Inventory>(),
                          {CacheSearchCriteria::ForType<Inventory>()}, Bind(&InventoryServer::InventoryFailed),
                          Bind(&InventoryServer::InventoryArrived), Bind(&InventoryServer::InventoryFromCache));
}

void InventoryServer::GetInventoryItems(int32_t cacheTime) {
    BaseOptions options;
    options.cacheTimeOut = cacheTime;
    options.requestGroupId = GetRequestGroup();
    // The hits are the items; groups, categories and rarities come along as helpers. These helper
    // types match the ones ItemsArrived takes out, so a new kind of helper has to be added in both
    // places.
    Economy::GetInventoryItems(options, CacheSearchCriteria::ForType<InventoryItem>(),
                               {CacheSearchCriteria::ForType<InventoryGroup>(),
                                CacheSearchCriteria::ForType<InventoryCategory>(),
                                CacheSearchCriteria::ForType<ItemRarity>()},
                               Bind(&InventoryServer::ItemsFailed), Bind(&InventoryServer::ItemsArrived),
                               Bind(&InventoryServer::ItemsArrived));
}

void InventoryServer::InventoryFailed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->FailedInventory();
}

void InventoryServer::InventoryArrived(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->InventorySuccess(handler);
}

// Kept apart from InventoryArrived so that the delegate can tell a stale count from a current one.
void InventoryServer::InventoryFromCache(const Server::ResponseHandlerPtr& handler) {
    if (m_delegate) m_delegate->InventoryCacheSuccess(handler);
}

void InventoryServer::ItemsFailed(const SVCore::Utils::JsonTable&) {
    if (m_delegate) m_delegate->FailedInventoryItems();
}

// Bound as both success and cache callback, so the delegate cannot tell which source a list came
// from. With a null handler it still calls SetInventoryItems, with four empty lists.
void InventoryServer::ItemsArrived(const Server::ResponseHandlerPtr& handler) {
    std::vector<std::shared_ptr<InventoryItem>> items;
    std::vector<std::shared_ptr<InventoryGroup>> groups;
    std::vector<std::shared_ptr<InventoryCategory>> categories;
    std::vector<std::shared_ptr<ItemRarity>> rarities;
    if (handler) {
        const int32_t count = handler->GetNumHits();
        items.reserve(static_cast<std::size_t>(count));
        // Null entries are kept so that positions match the hit order: with three hits and no
        // record for the second, the list has three entries and items[1] is null. Receivers must
        // check before use.
        for (int32_t i = 0; i < count; ++i) items.push_back(handler->GetHitFromIndex<InventoryItem>(i));
        groups = handler->GetHelperObjects<InventoryGroup>();
        categories = handler->GetHelperObjects<InventoryCategory>();
        rarities = handler->GetHelperObjects<ItemRarity>();
    }
    if (m_delegate) m_delegate->SetInventoryItems(items, groups, categories, rarities);
}

}  // namespace SVServer::Requests
