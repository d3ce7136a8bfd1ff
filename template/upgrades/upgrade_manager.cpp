/*
 * Keeps the level, data and hint flag of each upgrade in parallel vectors, reached through a map
 * from name to index. Register fills them; nothing is removed, so an index stays valid. Queries go
 * through IndexOf, which handles unknown names, and then ask the UpgradeData at that index.
 * Upgrade raises the level, saves it, tells the listeners and then reports to analytics, in that
 * order.
 */
#include "template/upgrades/upgrade_manager.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/analytics/economy/progression_schema.h"
#include "core/analytics/player_interaction_schema.h"
#include "core/facade/kestrun.h"
#include "engine/log.h"
#include "settings/facade/stelvo.h"

namespace SVGameplay {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void UpgradeManager::Register(const std::string& name, const UpgradeSettings& upgradeData, int32_t defaultLevel) {
    Register(name, UpgradeData::FromSettings(upgradeData), defaultLevel);
}

void UpgradeManager::Register(const std::string& name, const UpgradeData& upgradeData, int32_t defaultLevel) {
    // Returns before anything is appended, so the vectors keep one entry per name; defaultLevel is
    // ignored on this path.
    if (auto found = m_upgradeIndex.find(name); found != m_upgradeIndex.end()) {
        Engine::Log::Warning("Upgrade " + name + " registered again: its data is replaced, its level kept");
        m_upgradeData[found->second] = upgradeData;
        return;
    }
    // The count before the increment is the index of the entries appended below: the third upgrade
    // gets index 2. The three vectors and the count must grow together.
    m_upgradeIndex.emplace(name, static_cast<std::size_t>(m_nUpgrades));
    m_upgradeLevel.push_back(Stelvo::GetInt(UPGRADE_LEVEL_KEY, defaultLevel, name));
    m_upgradeData.push_back(upgradeData);
    m_hintsActive.push_back(false);
    ++m_nUpgrades;
}

void UpgradeManager::RegisterOfflineEarnings(const std::string& name, const UpgradeSettings& upgradeData,
                                             int32_t defaultLevel) {
    Register(name, upgradeData, defaultLevel);
}

void UpgradeManager::UpdateUpgrade(const std::string& upgradeName, const UpgradeSettings& upgradeData) {
    // The data is assigned in place and no event is raised, so a display has to refresh itself to
    // show the change.
    if (auto index = IndexOf(upgradeName)) m_upgradeData[*index] = UpgradeData::FromSettings(upgradeData);
}

void UpgradeManager::Configure(bool useLocalisedStrings) {
    // Both flags are set before the event, so a listener already gets texts in the right mode and
    // sees IsInitialised true. A second call raises the event again.
    m_useLocalisedStrings = useLocalisedStrings;
    m_initialised = true;
    Configured.Raise();
}

std::optional<std::size_t> UpgradeManager::IndexOf(std::string_view name) {
    if (auto found = m_upgradeIndex.find(name); found != m_upgradeIndex.end()) return found->second;
    // insert reports true only the first time a name goes in, which limits the log to one line per
    // name. This record is also why the queries are not const.
    if (m_reportedUnknown.insert(std::string(name)).second)
        Engine::Log::Error("No upgrade named \"" + std::string(name) + "\" is registered");
    return std::nullopt;
}

int32_t UpgradeManager::GetLevel(std::string_view name) {
    auto index = IndexOf(name);
    // An unknown name gives the same 0 as an upgrade at level 0; IsRegistered tells them apart
    // without logging.
    return index ? m_upgradeLevel[*index] : 0;
}

int64_t UpgradeManager::GetCost(std::string_view name, int32_t level) {
    auto index = IndexOf(name);
    // The cost at level L is the price of going from L to L + 1: with level 4 held, -1 gives the
    // price of reaching 5. Level 0 is a real level, not a request for the current one.
    return index ? m_upgradeData[*index].GetCost(LevelOrCurrent(*index, level)) : 0;
}

float UpgradeManager::GetValue(std::string_view name, int32_t level) {
    auto index = IndexOf(name);
    // Passing true applies an internal cap, so the value stops growing although the held level
    // goes on rising.
    return index ? m_upgradeData[*index].GetValue(LevelOrCurrent(*index, level), true) : 0.0f;
}

bool UpgradeManager::IsAtLevelCap(std::string_view name) {
    auto index = IndexOf(name);
    return index && m_upgradeData[*index].IsAtLevelCap(m_upgradeLevel[*index]);
}

std::string UpgradeManager::GetCostFormatted(std::string_view name, int32_t level, std::string_view format) {
    auto index = IndexOf(name);
    if (!index) return {};
    return m_upgradeData[*index].GetCostFormatted(LevelOrCurrent(*index, level), format, m_useLocalisedStrings);
}

std::string UpgradeManager::GetValueFormatted(std::string_view name, int32_t level) {
    auto index = IndexOf(name);
    if (!index) return {};
    return m_upgradeData[*index].GetValueFormatted(LevelOrCurrent(*index, level), m_useLocalisedStrings);
}

std::string UpgradeManager::GetName(std::string_view name) {
    auto index = IndexOf(name);
    return index ? m_upgradeData[*index].GetName(m_useLocalisedStrings) : std::string();
}

const UpgradeData* UpgradeManager::GetData(std::string_view name) {
    auto index = IndexOf(name);
    // The pointer leads into m_upgradeData, and registering another upgrade may reallocate that
    // vector. Use it at once and don't keep it, as the getters below do.
    return index ? &m_upgradeData[*index] : nullptr;
}

std::string UpgradeManager::GetCostAdLocation(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data ? data->GetRewardAdLocation() : std::string();
}

int32_t UpgradeManager::GetGamesPlayedThisBootForVideoReward(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data ? data->GetGamesPlayedThisBootForVideoReward() : 0;
}

int32_t UpgradeManager::GetCantAffordVideoRewardTarget(std::string_view name) {
    const UpgradeData* data = GetData(name);
    // An unknown name gives 0, not the negative number that means "never" in UpgradeCost.
    return data ? data->GetNumberOfUpgradesUnaffordableBeforeFreeOffer() : 0;
}

bool UpgradeManager::GetAdPersists(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data && data->GetAdPersists();
}

int32_t UpgradeManager::GetAttemptsWhilstAvailableBeforeUpgradeHint(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data ? data->GetAttemptsWhilstAvailableBeforeUpgradeHint() : 0;
}

bool UpgradeManager::GetForceUpdateOnHint(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data && data->GetForceUpgradeOnHint();
}

int32_t UpgradeManager::GetFreeUpgradeAfterUpgradingChance(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data ? data->GetFreeUpgradeAfterUpgradingChance() : 0;
}

bool UpgradeManager::GetFreeUpgradeAfterUpgrading(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data && data->GetFreeUpgradeAfterUpgrading();
}

int32_t UpgradeManager::GetOrder(std::string_view name) {
    const UpgradeData* data = GetData(name);
    return data ? data->GetOrder() : 0;
}

void UpgradeManager::SetUpgradeHintActive(std::string_view name, bool active) {
    // The flag lives only in memory; Register starts it as false.
    if (auto index = IndexOf(name)) m_hintsActive[*index] = active;
}

bool UpgradeManager::AreAllHintsActive() const {
    return std::all_of(m_hintsActive.begin(), m_hintsActive.end(), [](bool active) { return active; });
}

void UpgradeManager::Upgrade(const std::string& upgradeName, bool videoReward) {
    auto index = IndexOf(upgradeName);
    if (!index) return;
    // Read before the level rises, since the cost depends on it: going from 3 to 4 reports the
    // price at level 3.
    const int64_t cost = m_upgradeData[*index].GetCost(m_upgradeLevel[*index]);
    int32_t& held = m_upgradeLevel[*index];
    // At the 32-bit maximum the level stays put, as adding one would overflow; the save, event and
    // analytics still follow.
    if (held < std::numeric_limits<int32_t>::max()) ++held;
    // A copy, because a listener of the event below may register an upgrade and reallocate the
    // vector that `held` refers to.
    const int32_t level = held;
    // Saved before the event, so a listener finds the new level both here and in the saved
    // settings.
    Stelvo::SetInt(UPGRADE_LEVEL_KEY, level, upgradeName);
    UpgradeUpgraded.Raise(upgradeName);

    // The lower-case name is for analytics only; the save and the event use the name as
    // registered.
    const std::string lower = Lower(upgradeName);
    // Without analytics the reports are skipped, but the upgrade stands and is still remembered as
    // the last one.
    if (auto* analytics = SVCore::Kestrun::Analytics()) {
        SVAnalytics::ProgressionSchema progression(lower);
        progression.SetValue(level);
        analytics->AddEvent(std::move(progression));
        if (videoReward)
            analytics->AddEvent(SVAnalytics::PlayerInteractionSchema(
                lower, SVAnalytics::PlayerInteractionSchema::InteractionAction::ACCEPT, 0));
        std::string id = lower;
        // Only this event's id loses its dots: "Shop.Speed" is sent as "shop_speed", while the two
        // records above carry "shop.speed".
        std::replace(id.begin(), id.end(), '.', '_');
        analytics->SendEvent(UPGRADE_PRESSED_EVENT, {{"upgrade_id", SVCore::Utils::JsonValue(id)},
                                                     {"upgrade_cost", SVCore::Utils::JsonValue(cost)},
                                                     {"upgrade_level", SVCore::Utils::JsonValue(level)},
                                                     {"reward_used", SVCore::Utils::JsonValue(videoReward)}});
    }
    // Set last, so during UpgradeUpgraded a listener still reads the previous upgrade from
    // GetLastUpgradeType.
    m_lastUpgrade = upgradeName;
}

void UpgradeManager::LastUpgradePurchasedForVideo(const std::string& type) {
    // Clears the name only if it is still the latest, so a call for one upgrade does not wipe out
    // another bought after it.
    if (m_lastUpgrade == type) m_lastUpgrade.clear();
}

}  // namespace SVGameplay
