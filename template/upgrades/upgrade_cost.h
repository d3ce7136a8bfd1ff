#pragma once
// UpgradeCost: an upgrade's cost curve (exponential wins over quadratic,
// neither is linear; a manual table, when not empty, replaces the curve) and
// the rules of its free and video offers, read by the upgrade button.

#include <cstdint>
#include <string>
#include <vector>

namespace SVGameplay {

struct UpgradeCost {
    bool exponential = false;
    bool quadratic = false;
    int64_t initialValue = 0;
    float increaseValue = 0.0f;
    // Cost per level; levels past its end cost its last entry.
    std::vector<float> manualEntry;

    // Unaffordable starts before the video offer; negative: never.
    int32_t numberOfUpgradesUnaffordableBeforeFreeOffer = -1;
    // Empty: no video offers.
    std::string videoRewardAdLocation;
    bool adPersistsWhenIgnored = false;
    int32_t gamesPlayedThisBootBeforeAdsOffered = 0;
    // Affordable starts before the hint shows again; -1: no threshold.
    int32_t attemptsWhilstAvailableBeforeUpgradeHint = -1;
    // Per cent.
    int32_t freeUpgradeAfterUpgradingChance = 100;
    bool forceUpgradeOnHint = true;
};

}  // namespace SVGameplay
