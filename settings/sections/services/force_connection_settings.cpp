/*
 * Maps three usage thresholds and the switch of the forced-connection rule.
 */
#include "settings/sections/services/force_connection_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void ForceConnectionSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    // The thresholds start at 0, which any count has already reached, so by default only the
    // enabled flag holds the rule back.
    table.AddMapping("showAfterXBoots", &ForceConnectionSettings::showAfterXBoots);
    table.AddMapping("showAfterXSessions", &ForceConnectionSettings::showAfterXSessions);
    table.AddMapping("showAfterXGames", &ForceConnectionSettings::showAfterXGames);
    table.AddMapping("enabled", &ForceConnectionSettings::enabled);
}

}  // namespace SVGameSettings::GameSettings
