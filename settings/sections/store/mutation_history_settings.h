#pragma once
// The store's offline-first ledger of balance and item changes (root key "mutationHistorySettings");
// read once when the ledger starts.

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class MutationHistorySettings : public SVServer::Requests::ServerObjectBase {
public:
    // Upload time-out in ms since the ledger's time stamp (the ledger uses at least 10000).
    int32_t defaultTimeOut = 10;
    // Positive changes after which the ledger sends them (at least 10).
    int32_t defaultPositiveMutationsCount = 10;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
