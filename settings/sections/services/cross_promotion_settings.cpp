/*
 * Binds the cross-promotion durations and the boot advertisement switch to their keys.
 */
#include "settings/sections/services/cross_promotion_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void CrossPromotionSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("maxAdDownloadTime", &CrossPromotionSettings::maxAdDownloadTime);
    // Key and field differ here: the key has no "ambient" prefix, and spelling it like the field
    // would look for another key.
    table.AddMapping("imageBackupDisplayTime", &CrossPromotionSettings::ambientImageBackupDisplayTime);
    table.AddMapping("noAdsGivesBootAds", &CrossPromotionSettings::noAdsGivesBootAds);
    table.AddMapping("videoCacheExpireTime", &CrossPromotionSettings::videoCacheExpireTime);
}

}  // namespace SVGameSettings::GameSettings
