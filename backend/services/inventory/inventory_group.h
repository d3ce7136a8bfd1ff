#pragma once
// A group of inventory items. Type id "inventory_group".

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class InventoryGroup : public ServerObjectDocument {
public:
    RecordText                 name;         // "name"
    RecordText                 description;  // "description"
    bool consumable = false;                 // no JSON key: stays false (kept in the cache file only)
    RecordText                 code;         // "code"
    RecordText                 imageURL;     // "image_url"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
