#pragma once
// The core's scheduler of local notifications: the remote settings' reminders
// are scheduled when the application is paused and every notification is
// cancelled when it resumes (and at start-up, by Initialise).
//
// The reminders come from the settings document, which lives above the core:
// the settings module installs a source for them (SetReminderSource). Without
// one, or when it has no list, nothing is scheduled.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/facade/module_interfaces.h"

namespace SVCore::Notifications {

// One reminder of the settings: its delay and the localisation keys of its
// title and body (none: the entry has no title or no body).
struct PushNotificationEntry {
    int64_t timeInMilliSeconds = 0;
    std::optional<std::string> title;
    std::optional<std::string> message;
};

class LocalPushNotification : public ILocalPushNotification {
public:
    // The current document's reminders, or none without a document or list.
    using ReminderSource = std::function<std::optional<std::vector<PushNotificationEntry>>()>;

    void Initialise() { CancelAllLocalNotifications(); }
    void CancelAllLocalNotifications();
    void DoOnApplicationPause(bool paused);
    // Schedules a silent notification after inMilisecons / 1000 whole seconds;
    // answers its id, or -1 (nothing scheduled) without a title.
    int32_t SendLocalPushNotification(int64_t inMilisecons, const std::optional<std::string>& title,
                                      const std::string& messageBody, const std::string& cancelKey) override;
    // The key is not used.
    void CancelLocalNotification(const std::string& cancelKey, int32_t cancelID);

    static void SetReminderSource(ReminderSource source);

private:
    static ReminderSource& Source();
};

}  // namespace SVCore::Notifications
