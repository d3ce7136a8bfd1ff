/*
 * Ties the keys of the three upgrade sections to members that are shared pointers, each null until
 * something assigns it, so readers must check for null.
 */
#include "settings/sections/upgrades/upgrades.h"

#include "backend/model/server_object_mappings.h"
#include "settings/sections/upgrades/upgrade_settings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::Upgrades::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("speedSettings", &Upgrades::speedSettings);
    table.AddMapping("offlineUpgradeSettings", &Upgrades::offlineUpgradeSettings);
    table.AddMapping("stealthSettings", &Upgrades::stealthSettings);
}

}  // namespace SVGameSettings::GameSettings
