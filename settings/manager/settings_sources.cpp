#include "settings/manager/settings_sources.h"

#include <optional>
#include <vector>

#include "core/facade/module_handle.h"
#include "core/network/network_settings_manager.h"
#include "core/notifications/local_push_notification.h"
#include "core/ui/reward_ad_blocker.h"
#include "core/web_image/web_image.h"
#include "settings/document/force_upgrade_store_link.h"
#include "settings/document/game_settings.h"
#include "settings/document/game_settings_extensions.h"
#include "settings/document/settings_pop_up_links.h"
#include "settings/manager/game_settings_manager.h"
#include "settings/settings_sections.h"

namespace SVGameSettings::GameSettings {

void SettingsSources::Install(GameSettingsManager* manager) {
    const SVCore::ModuleHandle<GameSettingsManager> handle(manager);
    auto current = [handle]() -> std::shared_ptr<GameSettings> {
        GameSettingsManager* m = handle.Get();
        return m ? m->GetGameSettings() : nullptr;
    };

    SVCore::Notifications::LocalPushNotification::SetReminderSource(
        [current]() -> std::optional<std::vector<SVCore::Notifications::PushNotificationEntry>> {
            const std::shared_ptr<GameSettings> doc = current();
            if (!doc || !doc->pushNotificationInfos) return std::nullopt;
            std::vector<SVCore::Notifications::PushNotificationEntry> out;
            for (const auto& info : *doc->pushNotificationInfos) {
                if (!info) continue;
                out.push_back({info->timeInMilliSeconds, info->title, info->message});
            }
            return out;
        });

    SVCore::Network::NetworkSettingsManager::SetRuleSource(
        [current]() -> std::optional<SVCore::Network::ForceConnectionRule> {
            const std::shared_ptr<GameSettings> doc = current();
            if (!doc) return std::nullopt;
            const std::shared_ptr<ForceConnectionSettings> section = GameSettingsExtensions::GetForceConnectionSettings(*doc);
            if (!section) return std::nullopt;
            return SVCore::Network::ForceConnectionRule{section->enabled, section->showAfterXBoots,
                                                        section->showAfterXSessions, section->showAfterXGames};
        });

    SVCore::UI::RewardAdBlocker::SetTimingSource(
        [current]() -> std::optional<std::optional<SVCore::UI::RewardAdBlockerTiming>> {
            const std::shared_ptr<GameSettings> doc = current();
            if (!doc) return std::nullopt;
            const std::shared_ptr<AdSettings> ads = doc->GetAdSettings();
            if (!ads) return std::nullopt;
            const std::shared_ptr<RewardAdBlockerSettings> blocker = ads->rewardAdBlockerSettings;
            if (!blocker) return std::optional<SVCore::UI::RewardAdBlockerTiming>();
            return std::optional<SVCore::UI::RewardAdBlockerTiming>(SVCore::UI::RewardAdBlockerTiming{
                blocker->enabled, blocker->duration, blocker->overtimeToKill, blocker->retryInterval});
        });

    SVCore::Utils::WebImage::SetCacheTimeoutSource([current]() -> std::optional<int64_t> {
        const std::shared_ptr<GameSettings> doc = current();
        if (!doc || !doc->webImageSettings) return std::nullopt;
        return doc->webImageSettings->imageCacheTimeout;
    });

    ForceUpgradeStoreLink::Install([current]() -> std::shared_ptr<const GameSettings> { return current(); });
    SettingsPopUpLinks::Install([current]() -> std::shared_ptr<const GameSettings> { return current(); });
}

}  // namespace SVGameSettings::GameSettings
