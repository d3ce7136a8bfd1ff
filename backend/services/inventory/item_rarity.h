#pragma once
// A rarity of inventory items. Type id "item_rarity".

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace SVServer::Requests {

class ItemRarity : public ServerObjectDocument {
public:
    RecordText                 name;         // "name"
    RecordText                 description;  // "description"
    RecordText                 code;         // "code"
    float weight = 0.0f;                     // "weight"
    int32_t payback = 0;                     // "payback"

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
