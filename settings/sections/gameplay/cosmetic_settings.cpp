/*
 * Binds the unlock order and two numbers to their keys; the order is an optional list, so a
 * section without one differs from a section with an empty one.
 */
#include "settings/sections/gameplay/cosmetic_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::CosmeticSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("cosmeticUnlockOrder", &CosmeticSettings::cosmeticUnlockOrder);
    table.AddMapping("unlockEveryLevel", &CosmeticSettings::unlockEveryLevel);
    table.AddMapping("timeBeforeMissOutShown", &CosmeticSettings::timeBeforeMissOutShown);
}

}  // namespace SVGameSettings::GameSettings
