#pragma once
// The burglar's movement and takedown, in the game's units of distance, speed and angle.


#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::PlayerSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Speed before any speed upgrade; also the lowest speed after one.
    float playerStartSpeed = 0.0f;
    // Speed right after a speed upgrade.
    float playerUpgradeSpeed = 0.0f;
    // Speed lost per stage completed since the last speed upgrade.
    float playerSpeedDecrease = 0.0f;
    // Turning speed (times the frame time).
    float turnSpeed = 0.0f;
    // Distance within which a takedown starts.
    float minAttackDistance = 0.0f;
    // Offset from the guard during a takedown.
    float attackOffset = 0.0f;
    // Drag sensitivity of forward movement.
    float forwardMovementSensitivity = 0.0f;
    // Drag sensitivity of sideways movement.
    float strafeMovementSensitivity = 0.0f;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
