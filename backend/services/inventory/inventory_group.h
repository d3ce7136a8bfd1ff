#pragma once
// A group of inventory items. Type id "inventory_group".

#include <optional>
#include <string>

#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class InventoryGroup : public ServerObjectDocument {
public:
    std::optional<std::string> name;         // "name"
    std::optional<std::string> description;  // "description"
    bool consumable = false;                 // no JSON key: stays false (kept in the cache file only)
    std::optional<std::string> code;         // "code"
    std::optional<std::string> imageURL;     // "image_url"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
