/*
 * Binds one list element's name, permission and cool-down to their keys; a newly built element has
 * canShow false, so it permits nothing until set.
 */
#include "settings/sections/ads/interstitial_location.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void InterstitialLocation::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("location", &InterstitialLocation::location);
    table.AddMapping("canShow", &InterstitialLocation::canShow);
    table.AddMapping("cooldown", &InterstitialLocation::cooldown);
}

}  // namespace SVGameSettings::GameSettings
