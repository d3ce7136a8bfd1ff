#pragma once
// The back end's answer to an upload of pending ledger changes: the mutation
// index it holds as current. Type id "mutation_history_data".

#include <cstdint>

#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class MutationHistoryData : public ServerObjectDocument {
public:
    // "current_mutation_index": the store drops its pending changes up to it.
    int32_t currentMutationIndex = 0;

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
