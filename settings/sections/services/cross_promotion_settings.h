#pragma once
// Cross-promotion (root key "crossPromotionGlobalSettings", field crossPromotionSettings). Durations
// in ms. The ambient image time is read from "imageBackupDisplayTime".

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class CrossPromotionSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Longest wait for an advertisement's download (whole seconds in the manager).
    int64_t maxAdDownloadTime = 0;
    // Display time of an ambient image whose advertisement has no timer of its own (JSON key
    // "imageBackupDisplayTime").
    int64_t ambientImageBackupDisplayTime = 0;
    // The boot interstitial also shows to a player who owns no-ads.
    bool noAdsGivesBootAds = false;
    // Age at which a cached video expires (whole seconds, at least 259200).
    int64_t videoCacheExpireTime = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
