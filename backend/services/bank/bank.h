#pragma once
// The player's currency balances as the back end holds them. Type id "bank".

#include <cstdint>
#include <map>
#include <string>

#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class Bank : public ServerObjectDocument {
public:
    std::map<std::string, int32_t> balances;  // "balances": currency code -> amount

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
