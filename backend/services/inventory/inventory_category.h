#pragma once
// A category of inventory items. Type id "inventory_item_category".

#include <optional>
#include <string>

#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class InventoryCategory : public ServerObjectDocument {
public:
    std::optional<std::string> name;  // "name"
    std::optional<std::string> code;  // "code"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
