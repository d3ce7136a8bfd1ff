/*
 * Copies a settings section into a self-contained value and answers questions about a level from
 * it. FromSettings starts from the member defaults and overwrites what the section supplies. The
 * numeric queries apply the cap rules where they matter and leave the arithmetic to UpgradeCurve.
 * The formatted queries turn those numbers into text first and then place it in the upgrade's own
 * format through Fill.
 */
#include "template/upgrades/upgrade_data.h"

#include "core/text/composite_format.h"
#include "core/device/culture_info.h"
#include "core/text/number_format.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/upgrades/level_cap_settings.h"
#include "settings/sections/upgrades/upgrade_settings_cost.h"
#include "settings/sections/upgrades/upgrade_settings_value.h"
#include "template/upgrades/upgrade_curve.h"

namespace SVGameplay {

namespace {

std::string TextOr(const SVServer::Requests::RecordText& text, const std::string& fallback) {
    return text ? std::string(*text) : fallback;
}

// The argument arrives as finished text in both branches, so neither one formats numbers: "${0}"
// with "1,500" gives "$1,500" when not localised.
std::string Fill(const std::string& format, const std::string& argument, bool localised) {
    if (localised) return Stelvo::GetLocalisedText(format, argument);
    return SVCore::Utils::CompositeFormat::Format(format, {argument});
}

}  // namespace

UpgradeData UpgradeData::FromSettings(const UpgradeSettings& settings) {
    UpgradeData data;
    if (settings.value) {
        // Built from the struct's defaults, so the manual table stays empty and the curve flags
        // decide the shape.
        UpgradeValue value;
        value.exponential = settings.value->exponential;
        value.quadratic = settings.value->quadratic;
        value.initialValue = settings.value->initialValue;
        value.increaseValue = settings.value->increaseValue;
        data.m_value = value;
    }
    if (settings.cost) {
        const auto& s = *settings.cost;
        UpgradeCost cost;
        cost.exponential = s.exponential;
        cost.quadratic = s.quadratic;
        cost.initialValue = s.initialValue;
        cost.increaseValue = s.increaseValue;
        cost.numberOfUpgradesUnaffordableBeforeFreeOffer = s.numberOfUpgradesUnaffordableBeforeFreeOffer;
        cost.videoRewardAdLocation = TextOr(s.videoRewardAdLocation, "");
        cost.adPersistsWhenIgnored = s.adPersistsWhenIgnored;
        cost.gamesPlayedThisBootBeforeAdsOffered = s.gamesPlayedThisBootBeforeAdsOffered;
        cost.attemptsWhilstAvailableBeforeUpgradeHint = s.attemptsWhilstAvailableBeforeUpgradeHint;
        cost.freeUpgradeAfterUpgradingChance = s.freeUpgradeAfterUpgradingChance;
        cost.forceUpgradeOnHint = s.forceUpgradeOnHint;
        data.m_cost = cost;
    }
    if (settings.levelCapSettings) {
        data.m_levelCap.isCapped = settings.levelCapSettings->isCapped;
        data.m_levelCap.cappedInternal = settings.levelCapSettings->cappedInternal;
        data.m_levelCap.maxLevel = settings.levelCapSettings->maxLevel;
    }
    // The fallback is the member's present default, so an absent cost format keeps "${0}".
    data.m_name = TextOr(settings.upgradeName, data.m_name);
    data.m_costFormat = TextOr(settings.costFormat, data.m_costFormat);
    data.m_benefitFormat = TextOr(settings.benefitFormat, data.m_benefitFormat);
    // Order and the free-upgrade flag have no fallback here: the section's values replace the
    // defaults of -1 and false.
    data.m_order = settings.order;
    data.m_freeUpgradeAfterUpgrading = settings.freeUpgradeAfterUpgrading;
    return data;
}

// No cap is applied: the cost goes on following the curve past maxLevel, and ending the purchases
// is left to the callers.
int64_t UpgradeData::GetCost(int32_t level) const { return UpgradeCurve::Cost(m_cost, level); }

float UpgradeData::GetValue(int32_t level, bool capped) const {
    // Only an internal cap clamps: with maxLevel 10, level 12 reads the value of level 10. A
    // visible cap leaves the level as given.
    if (capped && m_levelCap.IsInternalCap() && level > m_levelCap.maxLevel) level = m_levelCap.maxLevel;
    return UpgradeCurve::Value(m_value, level);
}

bool UpgradeData::IsAtLevelCap(int32_t level) const {
    // Reaching maxLevel is enough: with a visible cap of 10, level 9 is still open and level 10 is
    // capped.
    return m_levelCap.IsVisibleCap() && level >= m_levelCap.maxLevel;
}

std::string UpgradeData::GetCostFormatted(int32_t level, std::string_view formatOption, bool localised) const {
    // The culture is looked up on each call, so the number symbols are not stored with the data.
    return Fill(m_costFormat, SVCore::Utils::NumberFormat::Format(GetCost(level), formatOption,
                                                                   SVCore::CultureInfo::CurrentCulture().NumberSymbols()),
                localised);
}

std::string UpgradeData::GetValueFormatted(int32_t level, bool localised) const {
    // Passing false lets the text keep changing past an internal cap, so it can differ from the
    // number GetValue gives with `capped` set.
    return Fill(m_benefitFormat, Stelvo::ArgumentText(GetValue(level, false)), localised);
}

std::string UpgradeData::GetName(bool localised) const {
    return localised ? Stelvo::GetLocalisedText(m_name) : m_name;
}

}  // namespace SVGameplay
