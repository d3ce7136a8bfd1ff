#pragma once
// Progress towards the next cosmetic reward.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::ProgressRewardSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Percent gained per completed level.
    int32_t progressTowardsRewardDefault = 0;
    // Per completion index, the percent instead of the default; negative or beyond the end: the
    // default.
    std::optional<std::vector<int32_t>> progressTowardsRewardOverride;
    // Duration (ms) of the bar's fill animation.
    int64_t fillLerpTime = 0;
    // Progress rewards are on.
    bool isEnabled = false;
    // An unlocked reward is offered for a rewarded video; false: awarded at once.
    bool useRewardAd = false;
    // Rewarded-advertisement location of that offer.
    SVServer::Requests::RecordText adLocation;
    // Delay (ms) before the offer's no-thanks button shows.
    int64_t timeBeforeNoThanksShown = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
