/*
 * Binds the difficulty level's start, limits and steps, and the per-routine multipliers, to their
 * keys. All are whole numbers that start at 0, so an untouched section has the range [0, 0], which
 * leaves 0 as its only level.
 */
#include "settings/sections/gameplay/dynamic_difficulty_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::DynamicDifficultySettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("enemyRoutineDifficultyMultiplier", &DynamicDifficultySettings::enemyRoutineDifficultyMultiplier);
    table.AddMapping("gameOverAfterSpottedMultiplier", &DynamicDifficultySettings::gameOverAfterSpottedMultiplier);
    table.AddMapping("cameraRoutineDifficultyMultiplier", &DynamicDifficultySettings::cameraRoutineDifficultyMultiplier);
    table.AddMapping("laserRoutineDifficultyMultiplier", &DynamicDifficultySettings::laserRoutineDifficultyMultiplier);
    table.AddMapping("laserOnOffDifficultyMultiplier", &DynamicDifficultySettings::laserOnOffDifficultyMultiplier);
    table.AddMapping("defaultDynamicDifficultyLevel", &DynamicDifficultySettings::defaultDynamicDifficultyLevel);
    table.AddMapping("maxDynamicDifficultyLevel", &DynamicDifficultySettings::maxDynamicDifficultyLevel);
    table.AddMapping("minDynamicDifficultyLevel", &DynamicDifficultySettings::minDynamicDifficultyLevel);
    // Rise and fall have separate steps, both written as positive amounts. With an increase of 2
    // and a decrease of 1, a failed stage followed by a won one leaves the level 1 higher, limits
    // permitting.
    table.AddMapping("dynamicDifficultyIncreaseAmount", &DynamicDifficultySettings::dynamicDifficultyIncreaseAmount);
    table.AddMapping("dynamicDifficultyDecreaseAmount", &DynamicDifficultySettings::dynamicDifficultyDecreaseAmount);
}

}  // namespace SVGameSettings::GameSettings
