/*
 * Ties the four keys of an upgrade's value curve to the fields of Value, passing member pointers,
 * so no field of this object is read.
 */
#include "settings/sections/upgrades/upgrade_settings_value.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::UpgradeSettings::Value::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("exponential", &Value::exponential);
    table.AddMapping("quadratic", &Value::quadratic);
    table.AddMapping("initialValue", &Value::initialValue);
    table.AddMapping("increaseValue", &Value::increaseValue);
}

}  // namespace SVGameSettings::GameSettings
