/*
 * Maps the two limits that make the ledger upload its changes.
 */
#include "settings/sections/store/mutation_history_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void MutationHistorySettings::AddMappings(SVServer::Server::MappingTable& table) const {
    // The initial 10 lies below the ledger's minimum of 10000 ms, so 10000 applies until a larger
    // value is set.
    table.AddMapping("defaultTimeOut", &MutationHistorySettings::defaultTimeOut);
    table.AddMapping("defaultPositiveMutationsCount", &MutationHistorySettings::defaultPositiveMutationsCount);
}

}  // namespace SVGameSettings::GameSettings
