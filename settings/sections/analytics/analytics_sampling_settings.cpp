/*
 * Binds the mandatory event names and the sampling rules to their keys; List is only declared in
 * the class header, so its own header is included for the definition.
 */
#include "settings/sections/analytics/analytics_sampling_settings.h"

#include "backend/model/server_object_mappings.h"
#include "settings/sections/analytics/analytics_sampling_settings_list.h"

namespace SVGameSettings::GameSettings {

void AnalyticsSamplingSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("pellorMandatoryEvents", &AnalyticsSamplingSettings::pellorMandatoryEvents);
    table.AddMapping("samplingLists", &AnalyticsSamplingSettings::samplingLists);
}

}  // namespace SVGameSettings::GameSettings
