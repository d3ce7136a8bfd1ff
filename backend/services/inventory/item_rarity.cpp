/*
 * Ties the JSON keys of an inventory rarity record to its members, after the keys that the base
 * document adds for itself.
 */
#include "backend/services/inventory/item_rarity.h"

namespace SVServer::Requests {

void ItemRarity::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("name", &ItemRarity::name);
    table.AddMapping("description", &ItemRarity::description);
    table.AddMapping("code", &ItemRarity::code);
    table.AddMapping("weight", &ItemRarity::weight);
    table.AddMapping("payback", &ItemRarity::payback);
}

}  // namespace SVServer::Requests
