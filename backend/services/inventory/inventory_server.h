#pragma once
// The request service of the player's inventory and of the item catalogue,
// owned by the store's inventory manager, which implements its IDelegate.
//
// GetInventory: a stale cached answer goes to InventoryCacheSuccess, the
// network (or a fresh cached) answer to InventorySuccess, a failure to
// FailedInventory; it also goes out while the back end has frozen requests.
// GetInventoryItems: cached and network answers alike become
// SetInventoryItems(items in hit order with none where an id has no record,
// groups, categories, rarities in helper order); a failure goes to
// FailedInventoryItems. While requests are frozen it is answered from the
// cache only. A callback may arrive before the request call has returned.

#include <cstdint>
#include <memory>
#include <vector>

#include "backend/queue/queue_callbacks.h"
#include "backend/services/base_server.h"
#include "backend/services/inventory/inventory_category.h"
#include "backend/services/inventory/inventory_group.h"
#include "backend/services/inventory/inventory_item.h"
#include "backend/services/inventory/item_rarity.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class InventoryServer : public BaseServer {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void InventorySuccess(const Server::ResponseHandlerPtr& responseObjectHandler) = 0;
        virtual void InventoryCacheSuccess(const Server::ResponseHandlerPtr& responseObjectHandler) = 0;
        virtual void FailedInventory() = 0;
        virtual void SetInventoryItems(const std::vector<std::shared_ptr<InventoryItem>>& inventoryitems,
                                       const std::vector<std::shared_ptr<InventoryGroup>>& inventoryGroups,
                                       const std::vector<std::shared_ptr<InventoryCategory>>& inventoryCategories,
                                       const std::vector<std::shared_ptr<ItemRarity>>& itemRarities) = 0;
        virtual void FailedInventoryItems() = 0;
    };

    explicit InventoryServer(IDelegate* myDelegate);

    void GetInventory(int32_t cacheTime = 0);
    void GetInventoryItems(int32_t cacheTime = 0);

private:
    void InventoryFailed(const SVCore::Utils::JsonTable& error);
    void InventoryArrived(const Server::ResponseHandlerPtr& handler);
    void InventoryFromCache(const Server::ResponseHandlerPtr& handler);
    void ItemsFailed(const SVCore::Utils::JsonTable& error);
    void ItemsArrived(const Server::ResponseHandlerPtr& handler);

    // The manager that owns this service; it outlives the service.
    IDelegate* m_delegate;
};

}  // namespace SVServer::Requests
