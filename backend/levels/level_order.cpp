/*
 * Adds the array of ordered level ids to the base document's mappings.
 */
#include "backend/levels/level_order.h"

namespace GameRequests {

void LevelOrder::AddMappings(SVServer::Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("ordered_level_ids", &LevelOrder::orderedLevelIDs);
}

}  // namespace GameRequests
