/*
 * Binds the ad timing values and two nested sections to their record keys. The header only
 * forward-declares the nested types, so their full definitions are included here, where the
 * mappings name them.
 */
#include "settings/sections/ads/ad_settings.h"

#include "backend/model/server_object_mappings.h"
#include "settings/sections/ads/interstitial_location.h"
#include "settings/sections/ads/reward_ad_blocker_settings.h"

namespace SVGameSettings::GameSettings {

void AdSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("interstitialGlobalCoolDown", &AdSettings::interstitialGlobalCoolDown);
    table.AddMapping("rewardAdInterstitialCooldown", &AdSettings::rewardAdInterstitialCooldown);
    table.AddMapping("firstTimeInterstitialStartDelay", &AdSettings::firstTimeInterstitialStartDelay);
    table.AddMapping("interstitialStartDelay", &AdSettings::interstitialStartDelay);
    table.AddMapping("bannerCountUpTime", &AdSettings::bannerCountUpTime);
    table.AddMapping("regularBannersEnabled", &AdSettings::regularBannersEnabled);
    table.AddMapping("rectangularBannersEnabled", &AdSettings::rectangularBannersEnabled);
    table.AddMapping("interstitialLocationSettings", &AdSettings::interstitialLocationSettings);
    // Held by pointer so that absence stays visible: SettingsSources::RewardAdBlockerTiming tests
    // it for null and then answers an empty inner optional.
    table.AddMapping("rewardAdBlockerSettings", &AdSettings::rewardAdBlockerSettings);
}

}  // namespace SVGameSettings::GameSettings
