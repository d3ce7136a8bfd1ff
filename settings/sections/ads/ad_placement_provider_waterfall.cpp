/*
 * Ties each provider list to its record key through a member pointer, so the table describes the
 * class and not one instance; renaming a member must leave its string alone.
 */
#include "settings/sections/ads/ad_placement_provider_waterfall.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void AdPlacementProviderWaterfall::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("interstitial", &AdPlacementProviderWaterfall::interstitial);
    table.AddMapping("playable", &AdPlacementProviderWaterfall::playable);
    table.AddMapping("reward", &AdPlacementProviderWaterfall::reward);
    table.AddMapping("banner", &AdPlacementProviderWaterfall::banner);
}

}  // namespace SVGameSettings::GameSettings
