/*
 * Builds small callable sources that turn the manager's current settings document into the plain
 * values other modules read. CurrentDocument wraps the manager in a handle and returns a getter;
 * each source captures its own getter, fetches the document afresh when called, picks out one
 * section and copies its fields into the reader's type. No source caches a value, so the next call
 * after a document replacement sees the new one. Install is the wiring step that gives each reader
 * its source.
 */
#include "settings/manager/settings_sources.h"

#include <memory>
#include <optional>
#include <vector>

#include "core/handles/module_handle.h"
#include "settings/document/game_settings.h"
#include "settings/document/game_settings_extensions.h"
#include "settings/manager/game_settings_manager.h"
#include "settings/settings_sections.h"

namespace SVGameSettings::GameSettings {

namespace {

// The manager's current document at the moment of the call; none once the manager is gone.
std::function<std::shared_ptr<GameSettings>()> CurrentDocument(GameSettingsManager* manager) {
    // The handle is made once, here, and the lambda captures it by value instead of the raw
    // pointer. A reader may keep its source longer than the manager lives, and a captured raw
    // pointer would then dangle.
    const SVCore::ModuleHandle<GameSettingsManager> handle(manager);
    return [handle]() -> std::shared_ptr<GameSettings> {
        GameSettingsManager* m = handle.Get();
        return m ? m->GetGameSettings() : nullptr;
    };
}

}  // namespace

SVCore::Notifications::LocalPushNotification::ReminderSource SettingsSources::Reminders(GameSettingsManager* manager) {
    return [current = CurrentDocument(manager)]()
               -> std::optional<std::vector<SVCore::Notifications::PushNotificationEntry>> {
        // This local shared pointer keeps the document alive for the whole loop, even if the
        // manager swaps in another one meanwhile.
        const std::shared_ptr<GameSettings> doc = current();
        // A missing list answers none, while a list that is present but empty answers an empty
        // vector, so a reader can tell the two apart.
        if (!doc || !doc->pushNotificationInfos) return std::nullopt;
        std::vector<SVCore::Notifications::PushNotificationEntry> out;
        for (const auto& info : *doc->pushNotificationInfos) {
            // Null elements are dropped and the order of the rest is kept: three elements with a
            // null second one give two entries.
            if (!info) continue;
            out.push_back({info->timeInMilliSeconds, info->title, info->message});
        }
        return out;
    };
}

SVCore::Network::NetworkSettingsManager::RuleSource SettingsSources::ForceConnectionRule(GameSettingsManager* manager) {
    return [current = CurrentDocument(manager)]() -> std::optional<SVCore::Network::ForceConnectionRule> {
        const std::shared_ptr<GameSettings> doc = current();
        if (!doc) return std::nullopt;
        const std::shared_ptr<ForceConnectionSettings> section = GameSettingsExtensions::GetForceConnectionSettings(*doc);
        if (!section) return std::nullopt;
        return SVCore::Network::ForceConnectionRule{section->enabled, section->showAfterXBoots,
                                                    section->showAfterXSessions, section->showAfterXGames};
    };
}

SVCore::UI::RewardAdBlocker::TimingSource SettingsSources::RewardAdBlockerTiming(GameSettingsManager* manager) {
    // The two optional levels carry different answers: an empty outer one means no document or no
    // ad section, an empty inner one means the ad section exists but has no blocker section.
    return [current = CurrentDocument(manager)]() -> std::optional<std::optional<SVCore::UI::RewardAdBlockerTiming>> {
        const std::shared_ptr<GameSettings> doc = current();
        if (!doc) return std::nullopt;
        const std::shared_ptr<AdSettings> ads = doc->GetAdSettings();
        if (!ads) return std::nullopt;
        const std::shared_ptr<RewardAdBlockerSettings> blocker = ads->rewardAdBlockerSettings;
        // The type must be spelled out. Returning std::nullopt here would empty the outer optional
        // and report the ad section itself as missing.
        if (!blocker) return std::optional<SVCore::UI::RewardAdBlockerTiming>();
        return std::optional<SVCore::UI::RewardAdBlockerTiming>(SVCore::UI::RewardAdBlockerTiming{
            blocker->enabled, blocker->duration, blocker->overtimeToKill, blocker->retryInterval});
    };
}

SVCore::Utils::WebImage::CacheTimeoutSource SettingsSources::WebImageCacheTimeout(GameSettingsManager* manager) {
    return [current = CurrentDocument(manager)]() -> std::optional<int64_t> {
        const std::shared_ptr<GameSettings> doc = current();
        if (!doc || !doc->webImageSettings) return std::nullopt;
        return doc->webImageSettings->imageCacheTimeout;
    };
}

ForceUpgradeStoreLink::DocumentSource SettingsSources::Document(GameSettingsManager* manager) {
    // Narrows the pointer to const, so link lookups share ownership of the document but cannot
    // change it through this source.
    return [current = CurrentDocument(manager)]() -> std::shared_ptr<const GameSettings> { return current(); };
}

void SettingsSources::Install(GameSettingsManager* manager) {
    SVCore::Notifications::LocalPushNotification::SetReminderSource(Reminders(manager));
    SVCore::Network::NetworkSettingsManager::SetRuleSource(ForceConnectionRule(manager));
    SVCore::UI::RewardAdBlocker::SetTimingSource(RewardAdBlockerTiming(manager));
    SVCore::Utils::WebImage::SetCacheTimeoutSource(WebImageCacheTimeout(manager));
    ForceUpgradeStoreLink::Install(Document(manager));
    SettingsPopUpLinks::Install(Document(manager));
}

}  // namespace SVGameSettings::GameSettings
