#pragma once
// Connects the core's readers of settings values to the settings manager's
// current document: the local notifications' reminders
// ("pushNotificationInfos"), the connection check's force-connection rule and
// the reward-ad blocker's timing (the Android section first, for both), the
// web images' disk-cache time-out, the force-upgrade pop-up's store link, and
// the settings pop-up's privacy-policy and publisher links. Each source reads the document at
// every call and answers none once the manager is gone (it is held through a
// handle).

namespace SVGameSettings::GameSettings {

class GameSettingsManager;

class SettingsSources {
public:
    static void Install(GameSettingsManager* manager);
};

}  // namespace SVGameSettings::GameSettings
