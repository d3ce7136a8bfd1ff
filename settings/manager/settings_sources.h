#pragma once
// Connects the core's readers of settings values to the settings manager's
// current document: the local notifications' reminders
// ("pushNotificationInfos"), the connection check's force-connection rule and
// the reward-ad blocker's timing (the Android section first, for both), the
// web images' disk-cache time-out, the force-upgrade pop-up's store link, and
// the settings pop-up's privacy-policy and publisher links. Each source reads
// the manager's
// document at every call (so it follows every replacement, and answers the
// packaged default until the first download) and answers none once the
// manager is gone (it is held through a handle).

#include "core/network/network_settings_manager.h"
#include "core/notifications/local_push_notification.h"
#include "core/ui/widgets/reward_ad_blocker.h"
#include "core/utils/web_image.h"
#include "settings/document/force_upgrade_store_link.h"
#include "settings/document/settings_pop_up_links.h"

namespace SVGameSettings::GameSettings {

class GameSettingsManager;

class SettingsSources {
public:
    // Hands the sources below, over `manager`, to their readers.
    static void Install(GameSettingsManager* manager);

    static SVCore::Notifications::LocalPushNotification::ReminderSource Reminders(GameSettingsManager* manager);
    static SVCore::Network::NetworkSettingsManager::RuleSource ForceConnectionRule(GameSettingsManager* manager);
    static SVCore::UI::RewardAdBlocker::TimingSource RewardAdBlockerTiming(GameSettingsManager* manager);
    static SVCore::Utils::WebImage::CacheTimeoutSource WebImageCacheTimeout(GameSettingsManager* manager);
    // The document itself, for the pop-ups' link lookups (the force-upgrade
    // store link and the settings pop-up's links).
    static ForceUpgradeStoreLink::DocumentSource Document(GameSettingsManager* manager);
};

}  // namespace SVGameSettings::GameSettings
