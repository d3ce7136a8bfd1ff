#pragma once
// The play order of the stages: object ids of Level records.

#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_document.h"

namespace GameRequests {

class LevelOrder : public SVServer::Requests::ServerObjectDocument {
public:
    std::optional<std::vector<std::string>> orderedLevelIDs;  // "ordered_level_ids"

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace GameRequests
