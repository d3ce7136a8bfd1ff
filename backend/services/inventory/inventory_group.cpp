/*
 * Maps an inventory group's texts and registers one field that the back end's JSON does not fill.
 */
#include "backend/services/inventory/inventory_group.h"

namespace SVServer::Requests {

void InventoryGroup::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("name", &InventoryGroup::name);
    table.AddMapping("description", &InventoryGroup::description);
    table.AddMapping("code", &InventoryGroup::code);
    table.AddMapping("image_url", &InventoryGroup::imageURL);
    // InventoryItem reads its own "consumable" from JSON; use that one to learn whether an item is
    // used up.
    table.AddUnmappedField("consumable", &InventoryGroup::consumable);
}

}  // namespace SVServer::Requests
