#pragma once
// One item of the inventory catalogue. Type id "inventory_item".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_document.h"
#include "backend/services/bank/purchase_rule.h"

namespace SVServer::Requests {

class InventoryItem : public ServerObjectDocument {
public:
    std::optional<std::string> name;         // "name"
    std::optional<std::string> description;  // "description"
    bool consumable = false;                 // "consumable": the item is used up
    std::optional<std::string> categoryID;   // "item_category_id"
    std::optional<std::string> groupId;      // "inventory_group_id": an InventoryGroup object id
    std::optional<std::string> imageURL;     // "image_url"
    std::optional<std::string> code;         // "code": the key of Inventory::balances
    std::optional<std::string> clientID;     // "client_id": the game's own id of the item
    int32_t maxQuantity = 0;                 // "max_quantity": most a player may hold
    std::optional<std::vector<std::shared_ptr<PurchaseRule>>> purchaseRules;  // "purchase_rules"
    std::optional<std::string> itemRarityID;  // "item_rarity_id"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
