/*
 * Ties the JSON keys of a stage record to its text fields, on top of the mappings the base
 * document adds first.
 */
#include "backend/levels/level.h"

namespace GameRequests {

void Level::AddMappings(SVServer::Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("category_id", &Level::category);
    table.AddMapping("level_type", &Level::levelType);
    table.AddMapping("client_id", &Level::clientID);
    table.AddMapping("name", &Level::levelName);
    table.AddMapping("treasure_client_id", &Level::treasureClientID);
}

}  // namespace GameRequests
