/*
 * Binds one rule's direction, providers and events; inside this member function the nested class
 * can be named simply List, without its outer class.
 */
#include "settings/sections/analytics/analytics_sampling_settings_list.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void AnalyticsSamplingSettings::List::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("isWhiteList", &List::isWhiteList);
    table.AddMapping("providers", &List::providers);
    table.AddMapping("events", &List::events);
}

}  // namespace SVGameSettings::GameSettings
