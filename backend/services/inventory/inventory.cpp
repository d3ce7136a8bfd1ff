/*
 * Maps an inventory record's owner and item counts on top of the common document mappings.
 */
#include "backend/services/inventory/inventory.h"

namespace SVServer::Requests {

void Inventory::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("balances", &Inventory::balances);
    table.AddMapping("player_id", &Inventory::playerID);
}

}  // namespace SVServer::Requests
