/*
 * Maps a category's name and code on top of the common document mappings.
 */
#include "backend/services/inventory/inventory_category.h"

namespace SVServer::Requests {

void InventoryCategory::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("name", &InventoryCategory::name);
    table.AddMapping("code", &InventoryCategory::code);
}

}  // namespace SVServer::Requests
