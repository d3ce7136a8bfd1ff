#pragma once
// UpgradeData: one upgrade's curves, cap, display texts, place among its
// sibling buttons and the rules of its offers. Built from a settings section
// (FromSettings) or set up by code; a plain value, copied freely.
//
// Texts: with `localised` the format and name texts are localisation keys;
// otherwise they are used as they stand. The cost text is the cost written
// with a numeric format (core/text/number_format.h) as argument {0} of the
// cost format; the value text is the uncapped value, in the shortest form that
// reads back with a "." decimal point, as {0} of the benefit format.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/sections/upgrades/upgrade_settings.h"
#include "template/upgrades/upgrade_cost.h"
#include "template/upgrades/upgrade_level_cap.h"
#include "template/upgrades/upgrade_value.h"

namespace SVGameplay {

class UpgradeData {
public:
    using UpgradeSettings = SVGameSettings::GameSettings::GameSettings::UpgradeSettings;

    // Missing sub-sections give the defaults (no "levelCapSettings": uncapped);
    // settings carry no manual tables.
    static UpgradeData FromSettings(const UpgradeSettings& settings);

    void SetUpgradeCostObject(UpgradeCost cost) { m_cost = std::move(cost); }
    void SetUpgradeValueObject(UpgradeValue value) { m_value = std::move(value); }
    void SetUpgradeLevelCapObject(UpgradeLevelCap cap) { m_levelCap = cap; }
    void SetCostFormatString(std::string format) { m_costFormat = std::move(format); }
    void SetBenefitFormatString(std::string format) { m_benefitFormat = std::move(format); }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetFreeUpgradeAfterUpgrading(bool value) { m_freeUpgradeAfterUpgrading = value; }
    void SetOrder(int32_t order) { m_order = order; }

    const UpgradeCost& Cost() const { return m_cost; }
    const UpgradeValue& Value() const { return m_value; }
    const UpgradeLevelCap& LevelCap() const { return m_levelCap; }

    int64_t GetCost(int32_t level) const;
    // With `capped` an internal cap holds the level at maxLevel.
    float GetValue(int32_t level, bool capped) const;
    // The visible cap reached at `level`.
    bool IsAtLevelCap(int32_t level) const;
    std::string GetCostFormatted(int32_t level, std::string_view formatOption, bool localised) const;
    std::string GetValueFormatted(int32_t level, bool localised) const;
    std::string GetName(bool localised) const;

    const std::string& GetRewardAdLocation() const { return m_cost.videoRewardAdLocation; }
    bool GetAdPersists() const { return m_cost.adPersistsWhenIgnored; }
    int32_t GetGamesPlayedThisBootForVideoReward() const { return m_cost.gamesPlayedThisBootBeforeAdsOffered; }
    int32_t GetAttemptsWhilstAvailableBeforeUpgradeHint() const {
        return m_cost.attemptsWhilstAvailableBeforeUpgradeHint;
    }
    int32_t GetFreeUpgradeAfterUpgradingChance() const { return m_cost.freeUpgradeAfterUpgradingChance; }
    bool GetForceUpgradeOnHint() const { return m_cost.forceUpgradeOnHint; }
    bool GetFreeUpgradeAfterUpgrading() const { return m_freeUpgradeAfterUpgrading; }
    int32_t GetNumberOfUpgradesUnaffordableBeforeFreeOffer() const {
        return m_cost.numberOfUpgradesUnaffordableBeforeFreeOffer;
    }
    int32_t GetOrder() const { return m_order; }

private:
    std::string m_costFormat = "${0}";
    std::string m_benefitFormat = "{0}s";
    std::string m_name = "override me";
    UpgradeCost m_cost;
    UpgradeValue m_value;
    UpgradeLevelCap m_levelCap;
    bool m_freeUpgradeAfterUpgrading = false;
    int32_t m_order = -1;
};

}  // namespace SVGameplay
