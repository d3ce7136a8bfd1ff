#pragma once
// An upgrade's cost curve and its free-offer and hint rules. At level n: exponential
// initialValue x increaseValue^n, else quadratic initialValue + increaseValue x n^2, else linear
// initialValue + round-half-even(increaseValue) x n (the template computes it).

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "settings/sections/upgrades/upgrade_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::UpgradeSettings::Cost : public SVServer::Requests::ServerObjectBase {
public:
    // Exponential curve (wins over quadratic).
    bool exponential = false;
    // Quadratic curve.
    bool quadratic = false;
    // Base cost in soft currency.
    int64_t initialValue = 0;
    // Growth parameter.
    float increaseValue = 0.0f;
    // Times unaffordable before it is offered free for a rewarded video.
    int32_t numberOfUpgradesUnaffordableBeforeFreeOffer = -1;
    // Rewarded-advertisement location of that offer.
    SVServer::Requests::RecordText videoRewardAdLocation;
    // Games in this boot before the offer may show.
    int32_t gamesPlayedThisBootBeforeAdsOffered = 0;
    // An ignored offer stays.
    bool adPersistsWhenIgnored = false;
    // Attempts while affordable before an upgrade hint shows.
    int32_t attemptsWhilstAvailableBeforeUpgradeHint = -1;
    // The hint forces the upgrade.
    bool forceUpgradeOnHint = true;
    // Percent chance of a free upgrade after a bought one.
    int32_t freeUpgradeAfterUpgradingChance = 100;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
