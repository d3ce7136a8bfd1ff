#pragma once
// The player's item counts as the back end holds them (the base inventory).
// Type id "base_inventory".

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class Inventory : public ServerObjectDocument {
public:
    RecordText                 playerID;      // "player_id": owner of the inventory
    std::map<std::string, int32_t> balances;  // "balances": item code -> count

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
