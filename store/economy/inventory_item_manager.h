#pragma once
// The inventory item catalogue (items, groups, categories, rarities) and the
// player's inventory (item code -> count) as the back end reported them, plus
// the items the client knows were bought with real money outside the ledger.
// Decides whether the player owns an item or a product. Asks at start and
// again for a new player. Main thread only.
//
// The client-owned set lives in the save bucket "BUCKET_PRODUCTS" (key
// CLIENT_NON_CONSUMABLE_PURCHASES); its writer (the product manager) saves
// and flushes it together with the transaction that granted it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend/events/server_events.h"
#include "backend/services/inventory/inventory_server.h"
#include "backend/services/products/product.h"

namespace SVMarket {

class MutationHistoryManager;

class InventoryItemManager : public SVServer::Requests::InventoryServer::IDelegate {
public:
    using InventoryItemPtr = std::shared_ptr<SVServer::Requests::InventoryItem>;
    using ProductPtr = std::shared_ptr<SVServer::Requests::Product>;

    InventoryItemManager();
    ~InventoryItemManager() override;
    InventoryItemManager(const InventoryItemManager&) = delete;
    InventoryItemManager& operator=(const InventoryItemManager&) = delete;

    // `mutationHistoryManager` outlives this manager (both belong to the market manager).
    void Initialise(MutationHistoryManager* mutationHistoryManager);

    void InventorySuccess(const SVServer::Server::ResponseHandlerPtr& responseObjectHandler) override;
    void InventoryCacheSuccess(const SVServer::Server::ResponseHandlerPtr& responseObjectHandler) override;
    void FailedInventory() override {}
    void SetInventoryItems(const std::vector<InventoryItemPtr>& inventoryitems,
                           const std::vector<std::shared_ptr<SVServer::Requests::InventoryGroup>>& inventoryGroups,
                           const std::vector<std::shared_ptr<SVServer::Requests::InventoryCategory>>& inventoryCategories,
                           const std::vector<std::shared_ptr<SVServer::Requests::ItemRarity>>& itemRarities) override;
    void FailedInventoryItems() override {}

    bool HasInventory() const { return m_responseObjectHandler != nullptr; }
    // Owned: a non-zero inventory balance (negative counts), a non-zero
    // pending ledger sum, or the client-owned set.
    bool GetPlayerOwnsInventoryItem(const SVServer::Requests::InventoryItem* invItem) const;
    bool OwnsItemCode(const std::string& code) const;
    // Present, with at least one side effect with a code, every such code owned.
    bool HasPurchasedProduct(const SVServer::Requests::Product* product) const;
    int32_t GetPlayerInventoryQuantityOfInventoryItem(const SVServer::Requests::InventoryItem* invItem) const;

    // One inventory change and one "game_item" record per present side effect.
    void PurchaseInventoryItemsFromProduct(const SVServer::Requests::Product* product);
    // Non-consumables only: the side-effect codes join (or leave) the
    // client-owned set, written to the save bucket (not flushed).
    void AddProductSideEffectsToPlayerInventory(const SVServer::Requests::Product* product);
    void RemoveProductSideEffectsFromPlayerInventory(const SVServer::Requests::Product* product);
    const std::set<std::string>& ClientNonConsumablePurchases() const { return m_clientNonConsumablePurchases; }

    // Lookups: none or empty before the catalogue arrived.
    const std::optional<std::vector<InventoryItemPtr>>& GetInventoryItems() const { return m_inventoryItems; }
    InventoryItemPtr GetInventoryItem(const std::string& code) const;
    InventoryItemPtr GetInventoryItemWithClientID(const std::string& clientID) const;
    std::vector<InventoryItemPtr> GetInventoryItemsByCategory(const std::string& categoryCode) const;
    std::vector<InventoryItemPtr> GetInventoryItemsByRarity(const std::string& rarity) const;
    std::string GetCategoryCode(const std::string& categoryID) const;
    std::shared_ptr<SVServer::Requests::ItemRarity> GetInventoryItemRarietyWithClientID(const std::string& clientID) const;
    std::shared_ptr<SVServer::Requests::ItemRarity> GetInventoryItemRarietyWithID(const std::string& id) const;
    std::shared_ptr<SVServer::Requests::InventoryGroup> GetInventoryItemGroupWithGroupID(const std::string& groupID) const;

private:
    void HandleNewPlayer(const SVServer::Events::ServerEvents::PlayerPtr& player);
    void Request();
    int32_t InventoryBalance(const std::string& code) const;
    void SaveClientPurchases();
    void LoadClientPurchases();

    std::unique_ptr<SVServer::Requests::InventoryServer> m_inventoryServer;
    std::optional<std::vector<InventoryItemPtr>> m_inventoryItems;
    std::map<std::string, InventoryItemPtr> m_inventoryItemsByCode;
    std::map<std::string, std::shared_ptr<SVServer::Requests::InventoryGroup>> m_inventoryGroups;
    std::map<std::string, std::shared_ptr<SVServer::Requests::InventoryCategory>> m_inventoryCategories;
    std::vector<std::shared_ptr<SVServer::Requests::ItemRarity>> m_itemRarities;
    SVServer::Server::ResponseHandlerPtr m_responseObjectHandler;
    std::set<std::string> m_clientNonConsumablePurchases;
    // Owned by the market manager, which outlives this manager.
    MutationHistoryManager* m_mutationHistoryManager = nullptr;
    bool m_subscribed = false;
};

}  // namespace SVMarket
