#pragma once
// One stage of the game: the level scene to load and what it holds.

#include <optional>
#include <string>

#include "backend/model/server_object_document.h"

namespace GameRequests {

class Level : public SVServer::Requests::ServerObjectDocument {
public:
    std::optional<std::string> levelName;         // "name": also the stage id in analytics
    std::optional<std::string> levelType;         // "level_type": "endstage" ends a world
    std::optional<std::string> clientID;          // "client_id": the level scene
    std::optional<std::string> category;          // "category_id"
    std::optional<std::string> treasureClientID;  // "treasure_client_id"

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace GameRequests
