#pragma once
// Gameplay tuning (root key "gameplaySettings"): the template's keys, then the heist game's own
// (GameplayAddMappings).

#include <cstdint>
#include <memory>

#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::GameplaySettings : public SVServer::Requests::ServerObjectBase {
public:
    // Past the last world, play loops over the last this-many worlds (at least 1).
    int32_t repeatLastXLevels = 1;
    // The first-time control hint hides after this distance from the stage start; 0 or less: not
    // shown.
    int32_t hideControlFTUEAfterXDistance = 20;
    // Completed-stage count below which the lasers a bribe removes do not catch the player.
    int32_t laserDontFailUntilStageX = 1;
    // The on-screen joystick is shown and used.
    bool onScreenJoystick = false;
    // A caught player is offered the bribe for a rewarded video.
    bool offerBribeRV = false;
    // No bribe offer before this time (ms) since the stage started.
    int64_t timeForBribeAvailable = 0;
    // At most one bribe offer per stage.
    bool oneBribePerStage = false;
    // The no-ads purchase button shows (while no-ads is not owned).
    bool showNoAds = false;
    // The prize box.
    std::shared_ptr<GameSettings::PrizeBoxSettings> prizeBoxSettings;
    // Cosmetic unlocks.
    std::shared_ptr<GameSettings::CosmeticSettings> cosmeticSettings;
    // Progress rewards.
    std::shared_ptr<GameSettings::ProgressRewardSettings> progressRewardSettings;

    void AddMappings(SVServer::Server::MappingTable& table) const override;

private:
    // The heist game's own keys, registered after the template's.
    void GameplayAddMappings(SVServer::Server::MappingTable& table) const;
};

}  // namespace SVGameSettings::GameSettings
