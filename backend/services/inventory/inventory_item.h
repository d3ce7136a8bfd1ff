#pragma once
// One item of the inventory catalogue. Type id "inventory_item".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"
#include "backend/services/bank/purchase_rule.h"

namespace SVServer::Requests {

class InventoryItem : public ServerObjectDocument {
public:
    RecordText                 name;         // "name"
    RecordText                 description;  // "description"
    bool consumable = false;                 // "consumable": the item is used up
    RecordText                 categoryID;   // "item_category_id"
    RecordText                 groupId;      // "inventory_group_id": an InventoryGroup object id
    RecordText                 imageURL;     // "image_url"
    RecordText                 code;         // "code": the key of Inventory::balances
    RecordText                 clientID;     // "client_id": the game's own id of the item
    int32_t maxQuantity = 0;                 // "max_quantity": most a player may hold
    std::optional<std::vector<std::shared_ptr<PurchaseRule>>> purchaseRules;  // "purchase_rules"
    RecordText                 itemRarityID;  // "item_rarity_id"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
