/*
 * Ties the single key of the upload's answer to its member, after the base document's keys.
 */
#include "backend/services/ledger/mutation_history_data.h"

namespace SVServer::Requests {

void MutationHistoryData::AddMappings(Server::MappingTable& table) const {
    ServerObjectDocument::AddMappings(table);
    table.AddMapping("current_mutation_index", &MutationHistoryData::currentMutationIndex);
}

}  // namespace SVServer::Requests
