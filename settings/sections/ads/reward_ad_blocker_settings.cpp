/*
 * Binds the four blocker values to their keys; SettingsSources::RewardAdBlockerTiming copies the
 * same four, in this order, into the blocker's timing, so a new field needs both places.
 */
#include "settings/sections/ads/reward_ad_blocker_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void RewardAdBlockerSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("enabled", &RewardAdBlockerSettings::enabled);
    table.AddMapping("duration", &RewardAdBlockerSettings::duration);
    table.AddMapping("overtimeToKill", &RewardAdBlockerSettings::overtimeToKill);
    table.AddMapping("retryInterval", &RewardAdBlockerSettings::retryInterval);
}

}  // namespace SVGameSettings::GameSettings
