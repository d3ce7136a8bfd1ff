#pragma once
// Dynamic difficulty: a saved level that rises after a failed stage and falls after a won one,
// kept within [min, max]; each multiplier gives its effect on one routine (level x multiplier).

#include <cstdint>

#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::DynamicDifficultySettings : public SVServer::Requests::ServerObjectBase {
public:
    // Guard movement.
    int32_t enemyRoutineDifficultyMultiplier = 0;
    // Time from being spotted to being caught.
    int32_t gameOverAfterSpottedMultiplier = 0;
    // Camera sweeps.
    int32_t cameraRoutineDifficultyMultiplier = 0;
    // Moving lasers.
    int32_t laserRoutineDifficultyMultiplier = 0;
    // Lasers switching on and off.
    int32_t laserOnOffDifficultyMultiplier = 0;
    // Level of a new player.
    int32_t defaultDynamicDifficultyLevel = 0;
    // Highest level.
    int32_t maxDynamicDifficultyLevel = 0;
    // Lowest level.
    int32_t minDynamicDifficultyLevel = 0;
    // Step after a failed stage.
    int32_t dynamicDifficultyIncreaseAmount = 0;
    // Step after a won stage.
    int32_t dynamicDifficultyDecreaseAmount = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
