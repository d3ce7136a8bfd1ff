/*
 * Ties the settings of the earnings buttons to their keys: the advertisement locations, the
 * saved-count sub-key, the switch to triple and the two delays.
 */
#include "settings/sections/upgrades/video_reward_button_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::VideoRewardButtonSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("adLocationDouble", &VideoRewardButtonSettings::adLocationDouble);
    table.AddMapping("adLocationTriple", &VideoRewardButtonSettings::adLocationTriple);
    table.AddMapping("earningsType", &VideoRewardButtonSettings::earningsType);
    table.AddMapping("ignoreDoubleTargetShowTriple", &VideoRewardButtonSettings::ignoreDoubleTargetShowTriple);
    // Both delays map to 64-bit members, unlike the ignore target, which is 32-bit; the member
    // pointer carries that type into the call.
    table.AddMapping("collectButtonDelayTime", &VideoRewardButtonSettings::collectButtonDelayTime);
    table.AddMapping("doubleTripleButtonDelayTime", &VideoRewardButtonSettings::doubleTripleButtonDelayTime);
    table.AddMapping("resetDoubleIgnoreCount", &VideoRewardButtonSettings::resetDoubleIgnoreCount);
}

}  // namespace SVGameSettings::GameSettings
