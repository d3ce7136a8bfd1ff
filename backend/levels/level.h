#pragma once
// One stage of the game: the level scene to load and what it holds.

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"

namespace GameRequests {

class Level : public SVServer::Requests::ServerObjectDocument {
public:
    SVServer::Requests::RecordText levelName;         // "name": also the stage id in analytics
    SVServer::Requests::RecordText levelType;         // "level_type": "endstage" ends a world
    SVServer::Requests::RecordText clientID;          // "client_id": the level scene
    SVServer::Requests::RecordText category;          // "category_id"
    SVServer::Requests::RecordText treasureClientID;  // "treasure_client_id"

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace GameRequests
