#pragma once
// UpgradeManager: the game's purchasable upgrades by name, each with its
// saved level ("upgrade_manager_upgrade" / name), its UpgradeData and a hint
// flag for the run. Nothing exists until the game registers its upgrades and
// calls Configure. Upgrade raises UpgradeUpgraded, records the purchase and
// sends "upgrade_pressed"; it checks neither the cap nor the money (the
// buttons do).
//
// A query on a name never registered answers 0, false or an empty text and
// logs an error once per name (the analytics and the speed adapter read levels
// also when the settings carry no upgrades). A second Register of a name keeps
// its index, level and hint flag and replaces its data, with a warning. A
// negative level in a query means the current level. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/event.h"
#include "core/utils/mono_singleton.h"
#include "platform/reset_hooks.h"
#include "template/upgrades/upgrade_data.h"

namespace SVGameplay {

class UpgradeManager : public SVCore::Utils::MonoSingleton<UpgradeManager> {
public:
    using UpgradeSettings = UpgradeData::UpgradeSettings;

    static constexpr const char* UPGRADE_LEVEL_KEY = "upgrade_manager_upgrade";
    static constexpr const char* UPGRADE_PRESSED_EVENT = "upgrade_pressed";
    static constexpr int32_t MAX_CHANCE_FREE_UPGRADE = 100;
    static constexpr float MIN_TIME_AWAY = 60.0f;
    static constexpr float MAX_TIME_AWAY = 7200.0f;

    // Raised after every upgrade with its name, and at the end of Configure.
    static inline SVCore::Events::Event<const std::string&> UpgradeUpgraded;
    static inline SVCore::Events::Event<> Configured;

    void Register(const std::string& name, const UpgradeSettings& upgradeData, int32_t defaultLevel);
    void Register(const std::string& name, const UpgradeData& upgradeData, int32_t defaultLevel);
    // Registers like Register until offline earnings exist.
    void RegisterOfflineEarnings(const std::string& name, const UpgradeSettings& upgradeData, int32_t defaultLevel);
    // New data for a registered upgrade; level and hint flag stay.
    void UpdateUpgrade(const std::string& upgradeName, const UpgradeSettings& upgradeData);
    void Configure(bool useLocalisedStrings);

    bool Localised() const { return m_useLocalisedStrings; }
    bool IsInitialised() const { return m_initialised; }
    int32_t NumberOfUpgrades() const { return m_nUpgrades; }
    bool IsRegistered(std::string_view name) const { return m_upgradeIndex.count(name) > 0; }

    int32_t GetLevel(std::string_view name);
    int64_t GetCost(std::string_view name, int32_t level = -1);
    // The internal cap applied.
    float GetValue(std::string_view name, int32_t level = -1);
    bool IsAtLevelCap(std::string_view name);
    std::string GetCostFormatted(std::string_view name, int32_t level, std::string_view format);
    // The uncapped value.
    std::string GetValueFormatted(std::string_view name, int32_t level = -1);
    std::string GetName(std::string_view name);
    // The whole data; none for a name never registered (logged once).
    const UpgradeData* GetData(std::string_view name);

    std::string GetCostAdLocation(std::string_view name);
    int32_t GetGamesPlayedThisBootForVideoReward(std::string_view name);
    int32_t GetCantAffordVideoRewardTarget(std::string_view name);
    bool GetAdPersists(std::string_view name);
    int32_t GetAttemptsWhilstAvailableBeforeUpgradeHint(std::string_view name);
    bool GetForceUpdateOnHint(std::string_view name);
    int32_t GetFreeUpgradeAfterUpgradingChance(std::string_view name);
    bool GetFreeUpgradeAfterUpgrading(std::string_view name);
    int32_t GetOrder(std::string_view name);

    void SetUpgradeHintActive(std::string_view name, bool active);
    // Every registered upgrade's hint flag set (true with none registered).
    bool AreAllHintsActive() const;

    void Upgrade(const std::string& upgradeName, bool videoReward);
    const std::string& GetLastUpgradeType() const { return m_lastUpgrade; }
    void LastUpgradePurchasedForVideo(const std::string& type);

    static void ResetEvents() {
        UpgradeUpgraded.Reset();
        Configured.Reset();
    }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &UpgradeManager::ResetEvents);

protected:
    void Init() override {}

private:
    // The index of a registered name; none, logged once per name, otherwise.
    std::optional<std::size_t> IndexOf(std::string_view name);
    int32_t LevelOrCurrent(std::size_t index, int32_t level) const {
        return level < 0 ? m_upgradeLevel[index] : level;
    }

    std::map<std::string, std::size_t, std::less<>> m_upgradeIndex;
    std::vector<int32_t> m_upgradeLevel;
    std::vector<UpgradeData> m_upgradeData;
    std::vector<bool> m_hintsActive;
    int32_t m_nUpgrades = 0;
    bool m_useLocalisedStrings = false;
    bool m_initialised = false;
    std::string m_lastUpgrade;
    std::set<std::string, std::less<>> m_reportedUnknown;
};

}  // namespace SVGameplay
