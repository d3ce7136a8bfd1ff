/*
 * Pairs the burglar's movement and takedown values with the keys they have in the settings
 * document.
 */
#include "settings/sections/gameplay/player_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

// Only the table passed in is filled; being const, the method leaves the settings as they are.
// Keys are literals, so renaming a field does not rename its key.
void GameSettings::PlayerSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("playerStartSpeed", &PlayerSettings::playerStartSpeed);
    table.AddMapping("playerUpgradeSpeed", &PlayerSettings::playerUpgradeSpeed);
    table.AddMapping("playerSpeedDecrease", &PlayerSettings::playerSpeedDecrease);
    table.AddMapping("turnSpeed", &PlayerSettings::turnSpeed);
    // The taser record has a range under the same key; each is bound to its own class's member.
    table.AddMapping("minAttackDistance", &PlayerSettings::minAttackDistance);
    table.AddMapping("attackOffset", &PlayerSettings::attackOffset);
    table.AddMapping("forwardMovementSensitivity", &PlayerSettings::forwardMovementSensitivity);
    table.AddMapping("strafeMovementSensitivity", &PlayerSettings::strafeMovementSensitivity);
}

}  // namespace SVGameSettings::GameSettings
