#pragma once
// Stage earnings: stageBase + stageMulti x completed stages for an ordinary stage, levelBase +
// levelMulti x (world index + 1) for the last stage of a world, each rounded up.


#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::EarningSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Base earnings of an ordinary stage.
    float stageBase = 0.0f;
    // Growth per completed stage.
    float stageMulti = 0.0f;
    // Base earnings of a world's last stage.
    float levelBase = 0.0f;
    // Growth per world.
    float levelMulti = 0.0f;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
