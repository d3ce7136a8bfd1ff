/*
 * Schedules a run's reminders when the application is paused and cancels all local notifications
 * when it resumes. A pause reads the installed source, turns localisation keys into text and hands
 * each entry to the same send method that other callers can use. The source is one static function
 * shared by the process, so it must be installed before a pause for that pause to schedule
 * anything.
 */
#include "core/notifications/local_push_notification.h"

#include "core/facade/kestrun.h"
#include "core/localisation/localisation_manager.h"
#include "engine/log.h"
#include "platform/device/local_notifications.h"
#include "platform/reset_hooks.h"

namespace SVCore::Notifications {

LocalPushNotification::ReminderSource& LocalPushNotification::Source() {
    static ReminderSource s_source;
    return s_source;
}

namespace {
// The source is installed by the settings module of a run; a new run starts without it.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { LocalPushNotification::SetReminderSource(nullptr); });
}  // namespace

void LocalPushNotification::SetReminderSource(ReminderSource source) { Source() = std::move(source); }

void LocalPushNotification::CancelAllLocalNotifications() { Platform::LocalNotifications::CancelAll(); }

void LocalPushNotification::DoOnApplicationPause(bool paused) {
    if (!paused) {
        CancelAllLocalNotifications();
        return;
    }
    // Calling an empty std::function throws, so it is tested first; no source and no list then end
    // alike.
    const ReminderSource& source = Source();
    const auto reminders = source ? source() : std::nullopt;
    if (!reminders) return;
    // A missing key stays empty: without a title the send below is refused with -1, while a
    // missing message becomes an empty body.
    auto text = [](const std::optional<std::string>& key) -> std::optional<std::string> {
        if (!key) return std::nullopt;
        auto* localisation = Kestrun::Localisation();
        return localisation ? localisation->GetLocalisedString(*key)
                            : std::string(SVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT);
    };
    for (const PushNotificationEntry& entry : *reminders)
        SendLocalPushNotification(entry.timeInMilliSeconds, text(entry.title), text(entry.message).value_or(""), "");
}

int32_t LocalPushNotification::SendLocalPushNotification(int64_t inMilisecons, const std::optional<std::string>& title,
                                                         const std::string& messageBody, const std::string& cancelKey) {
    (void)cancelKey;
    if (!title) return -1;
    // For example 1999 ms gives 1 second and 999 ms gives 0.
    const int64_t seconds = inMilisecons / 1000;  // truncated towards zero
    Engine::Log::Warning("Set NOTIFICATION " + std::to_string(seconds));
    const int32_t id = Platform::LocalNotifications::Schedule(seconds, *title, messageBody, {0.0f, 0.0f, 0.0f, 1.0f},
                                                              "", /*silent=*/true);
    Engine::Log::Warning("Notification Send with ID: " + std::to_string(id));
    return id;
}

void LocalPushNotification::CancelLocalNotification(const std::string& cancelKey, int32_t cancelID) {
    (void)cancelKey;
    Platform::LocalNotifications::Cancel(cancelID);
}

}  // namespace SVCore::Notifications
