/*
 * Maps the three values that together decide how an upgrade's cap behaves.
 */
#include "settings/sections/upgrades/level_cap_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::UpgradeSettings::LevelCapSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("isCapped", &LevelCapSettings::isCapped);
    // With isCapped set and maxLevel 10, true lets level 12 be bought at level 10's value; false
    // ends buying at 10.
    table.AddMapping("cappedInternal", &LevelCapSettings::cappedInternal);
    table.AddMapping("maxLevel", &LevelCapSettings::maxLevel);
}

}  // namespace SVGameSettings::GameSettings
