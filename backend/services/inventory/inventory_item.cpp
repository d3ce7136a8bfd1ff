/*
 * Maps a catalogue item to its JSON keys, after the common document mappings.
 */
#include "backend/services/inventory/inventory_item.h"

namespace SVServer::Requests {

void InventoryItem::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("name", &InventoryItem::name);
    table.AddMapping("description", &InventoryItem::description);
    table.AddMapping("consumable", &InventoryItem::consumable);
    table.AddMapping("client_id", &InventoryItem::clientID);
    table.AddMapping("item_category_id", &InventoryItem::categoryID);
    // Holds the group's object id, not InventoryGroup::code, so match it against the id when
    // joining items to groups.
    table.AddMapping("inventory_group_id", &InventoryItem::groupId);
    table.AddMapping("image_url", &InventoryItem::imageURL);
    // Balances are looked up by this code; passing the client id to GetInventoryItemBalance would
    // miss and give 0 unless both texts are equal.
    table.AddMapping("code", &InventoryItem::code);
    table.AddMapping("purchase_rules", &InventoryItem::purchaseRules);
    table.AddMapping("max_quantity", &InventoryItem::maxQuantity);
    table.AddMapping("item_rarity_id", &InventoryItem::itemRarityID);
}

}  // namespace SVServer::Requests
