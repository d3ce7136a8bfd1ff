#pragma once
// The reward record a provider reports with a rewarded or playable video.
// The ad manager receives it and does not read it: the reward is decided by
// the location's caller.

#include <cstdint>
#include <string>

namespace SVAds {

class AdPlacement {
public:
    AdPlacement(std::string placementName, std::string rewardName, int32_t rewardAmount)
        : placementName(std::move(placementName)), rewardName(std::move(rewardName)), rewardAmount(rewardAmount) {}

    const std::string& getRewardName() const { return rewardName; }
    int32_t getRewardAmount() const { return rewardAmount; }
    const std::string& getPlacementName() const { return placementName; }
    // "<placement> : <reward name> : <amount>".
    std::string ToString() const;

private:
    std::string placementName;
    std::string rewardName;
    int32_t rewardAmount = 0;
};

}  // namespace SVAds
