/*
 * Maps how fast a player nears the next cosmetic and how the finished reward is handed out.
 */
#include "settings/sections/gameplay/progress_reward_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::ProgressRewardSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("progressTowardsRewardDefault", &ProgressRewardSettings::progressTowardsRewardDefault);
    // Takes priority over the default per completion. With a default of 20 and a list of 50, -1,
    // index 0 gives 50 while indexes 1 and 2 give 20.
    table.AddMapping("progressTowardsRewardOverride", &ProgressRewardSettings::progressTowardsRewardOverride);
    table.AddMapping("fillLerpTime", &ProgressRewardSettings::fillLerpTime);
    table.AddMapping("isEnabled", &ProgressRewardSettings::isEnabled);
    table.AddMapping("useRewardAd", &ProgressRewardSettings::useRewardAd);
    table.AddMapping("adLocation", &ProgressRewardSettings::adLocation);
    table.AddMapping("timeBeforeNoThanksShown", &ProgressRewardSettings::timeBeforeNoThanksShown);
}

}  // namespace SVGameSettings::GameSettings
