/*
 * Describes one upgrade as a small tree: plain fields sit in this record, while the cost, value
 * and cap are nested records held by shared pointers. The header only forward-declares those three
 * classes, so their definitions are included here.
 */
#include "settings/sections/upgrades/upgrade_settings.h"

#include "backend/model/server_object_mappings.h"
#include "settings/sections/upgrades/level_cap_settings.h"
#include "settings/sections/upgrades/upgrade_settings_cost.h"
#include "settings/sections/upgrades/upgrade_settings_value.h"

namespace SVGameSettings::GameSettings {

void GameSettings::UpgradeSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("costFormat", &UpgradeSettings::costFormat);
    table.AddMapping("benefitFormat", &UpgradeSettings::benefitFormat);
    table.AddMapping("upgradeName", &UpgradeSettings::upgradeName);
    table.AddMapping("cost", &UpgradeSettings::cost);
    table.AddMapping("value", &UpgradeSettings::value);
    // May be null, which means no cap, so check the pointer before reading it.
    table.AddMapping("levelCapSettings", &UpgradeSettings::levelCapSettings);
    table.AddMapping("minTimeAway", &UpgradeSettings::minTimeAway);
    table.AddMapping("maxTimeAway", &UpgradeSettings::maxTimeAway);
    table.AddMapping("freeUpgradeAfterUpgrading", &UpgradeSettings::freeUpgradeAfterUpgrading);
    // Starts at -1, which tells an unset order from position 0.
    table.AddMapping("order", &UpgradeSettings::order);
}

}  // namespace SVGameSettings::GameSettings
