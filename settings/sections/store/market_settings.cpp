/*
 * Maps the client id by which the no-ads product is found.
 */
#include "settings/sections/store/market_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void MarketSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("noAdsClientID", &MarketSettings::noAdsClientID);
}

}  // namespace SVGameSettings::GameSettings
