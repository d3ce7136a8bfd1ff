/*
 * Binds the gameplay values to one table in two steps: AddMappings registers the shared keys and
 * nested sections, then calls GameplayAddMappings for the game's own. Both write to the same
 * table, so the keys sit side by side in one record and a name must not be used in both.
 */
#include "settings/sections/gameplay/gameplay_settings.h"

#include "backend/model/server_object_mappings.h"
#include "settings/sections/gameplay/cosmetic_settings.h"
#include "settings/sections/gameplay/prize_box_settings.h"
#include "settings/sections/gameplay/progress_reward_settings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::GameplaySettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("showNoAds", &GameplaySettings::showNoAds);
    table.AddMapping("prizeBoxSettings", &GameplaySettings::prizeBoxSettings);
    table.AddMapping("cosmeticSettings", &GameplaySettings::cosmeticSettings);
    table.AddMapping("progressRewardSettings", &GameplaySettings::progressRewardSettings);
    // Without this call the seven keys below would never reach the table, as nothing else can call
    // the private helper from outside the class.
    GameplayAddMappings(table);
}

void GameSettings::GameplaySettings::GameplayAddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("repeatLastXLevels", &GameplaySettings::repeatLastXLevels);
    table.AddMapping("hideControlFTUEAfterXDistance", &GameplaySettings::hideControlFTUEAfterXDistance);
    table.AddMapping("laserDontFailUntilStageX", &GameplaySettings::laserDontFailUntilStageX);
    table.AddMapping("onScreenJoystick", &GameplaySettings::onScreenJoystick);
    table.AddMapping("offerBribeRV", &GameplaySettings::offerBribeRV);
    table.AddMapping("timeForBribeAvailable", &GameplaySettings::timeForBribeAvailable);
    table.AddMapping("oneBribePerStage", &GameplaySettings::oneBribePerStage);
}

}  // namespace SVGameSettings::GameSettings
