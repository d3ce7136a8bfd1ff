/*
 * Turns messages addressed by name into class-wide events. SetReadyForMessages links the
 * platform's broadcast source to the engine's message system, ReceiveMessage finds the handler for
 * a name in one of two tables, and the handler raises the matching event. The events are static,
 * so their subscribers belong to the class rather than to one component and stay until
 * ResetStatics runs. That function is registered as a reset hook at load time.
 */
#include "core/device/app_delegate_blarevox.h"

#include "platform/device/native_plugins.h"
#include "platform/reset_hooks.h"

namespace SVCore {

namespace {

using TextHandler = void (AppDelegateBlarevox::*)(const std::string&);
using PlainHandler = void (AppDelegateBlarevox::*)();

// Ties a message name to a handler that takes the message's text.
struct TextRoute {
    const char* name;
    TextHandler handler;
};
// Ties a message name to a handler without parameters. It needs its own type because the two
// member function pointers have different signatures.
struct PlainRoute {
    const char* name;
    PlainHandler handler;
};

using A = AppDelegateBlarevox;

// A handler is reachable by message only through a row here or in PLAIN_ROUTES; without one,
// ReceiveMessage answers false for its name. The strings must match the sent names exactly,
// including the leading underscore.
constexpr TextRoute TEXT_ROUTES[] = {
    {"_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification",
     &A::_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification},
    {"_BroadcastUIApplicationDidReceiveRemoteNotificationNotification",
     &A::_BroadcastUIApplicationDidReceiveRemoteNotificationNotification},
    {"_BroadcastUIApplicationDidOpenURL", &A::_BroadcastUIApplicationDidOpenURL},
};

// Text that arrives with one of these messages is ignored.
constexpr PlainRoute PLAIN_ROUTES[] = {
    {"_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification",
     &A::_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification},
    {"_BroadcastUIApplicationDidReceiveLocalNotificationNotification",
     &A::_BroadcastUIApplicationDidReceiveLocalNotificationNotification},
    {"_BroadcastUIApplicationDidReceiveMemoryWarningNotification",
     &A::_BroadcastUIApplicationDidReceiveMemoryWarningNotification},
    {"_BroadcastUIApplicationSignificantTimeChangeNotification",
     &A::_BroadcastUIApplicationSignificantTimeChangeNotification},
    {"_BroadcastUIApplicationWillChangeStatusBarFrameNotification",
     &A::_BroadcastUIApplicationWillChangeStatusBarFrameNotification},
    {"_BroadcastUIApplicationWillChangeStatusBarOrientationNotification",
     &A::_BroadcastUIApplicationWillChangeStatusBarOrientationNotification},
    {"_BroadcastUIApplicationDidFinishLaunchingNotification",
     &A::_BroadcastUIApplicationDidFinishLaunchingNotification},
    {"_BroadcastUIApplicationDidBecomeActiveNotification", &A::_BroadcastUIApplicationDidBecomeActiveNotification},
    {"_BroadcastUIApplicationWillResignActiveNotification", &A::_BroadcastUIApplicationWillResignActiveNotification},
    {"_BroadcastUIApplicationWillTerminateNotification", &A::_BroadcastUIApplicationWillTerminateNotification},
};

// Each handler raises its event with the message's text, without parsing or
// keeping it; an event without subscribers drops the message.
template <class E, class... Args>
void RaiseIfHeard(const E& event, const Args&... args) {
    if (!event.Empty()) event.Raise(args...);
}

}  // namespace

void AppDelegateBlarevox::SetReadyForMessages() {
    // Announced before the plugin starts, so code that subscribes to other events in response is
    // in place before Start is called.
    SendReadyToRecieveMessagesEvent();
    // The sink is set before Start so that messages have a destination from the beginning. The
    // lambda captures nothing and addresses the object by name, so it holds no pointer to this
    // component that could outlive it.
    Platform::Broadcast::SetMessageSink(
        [](const std::string& method, const std::optional<std::string>& argument) {
            // An absent argument is passed on as absent; it becomes empty text later, in
            // ReceiveMessage.
            Engine::SendMessage(OBJECT_NAME, method, argument);
        });
    Platform::Broadcast::Start();
}

// Makes the announcement alone; calling this directly neither sets the sink nor starts the plugin.
void AppDelegateBlarevox::SendReadyToRecieveMessagesEvent() { RaiseIfHeard(ApplicationReadyToRecieveMessages); }

// Compares names exactly, case included. No name appears in both tables, so the order of the two
// searches does not affect the result.
bool AppDelegateBlarevox::ReceiveMessage(std::string_view method, const std::optional<std::string>& argument) {
    for (const auto& route : TEXT_ROUTES)
        if (method == route.name) {
            (this->*route.handler)(argument.value_or(std::string()));
            // True means the name was known, not that anyone heard the event: a handler whose
            // event has no subscribers still counts as run.
            return true;
        }
    for (const auto& route : PLAIN_ROUTES)
        if (method == route.name) {
            (this->*route.handler)();
            return true;
        }
    // No handler ran and no event was raised.
    return false;
}

// When called from ReceiveMessage, the text is a temporary that ends with the call. A subscriber
// that needs it later must keep a copy, and the same holds for the payload and URL handlers.
void AppDelegateBlarevox::_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification(
    const std::string& token) {
    RaiseIfHeard(RegisteredForRemoteNotifications, token);
}
// Subscribers learn that registration failed but not why, since this route passes no text on.
void AppDelegateBlarevox::_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification() {
    RaiseIfHeard(FailedToRegisterForRemoteNotifications);
}
void AppDelegateBlarevox::_BroadcastUIApplicationDidReceiveRemoteNotificationNotification(
    const std::string& payload) {
    RaiseIfHeard(ReceivedRemoteNotification, payload);
}
void AppDelegateBlarevox::_BroadcastUIApplicationDidReceiveLocalNotificationNotification() {
    RaiseIfHeard(ReceivedLocalNotification);
}
// The URL reaches subscribers exactly as it arrived, so checking it is up to them.
void AppDelegateBlarevox::_BroadcastUIApplicationDidOpenURL(const std::string& url) { RaiseIfHeard(OpenURL, url); }
void AppDelegateBlarevox::_BroadcastUIApplicationDidReceiveMemoryWarningNotification() {
    RaiseIfHeard(ReceivedMemoryWarning);
}
void AppDelegateBlarevox::_BroadcastUIApplicationSignificantTimeChangeNotification() {
    RaiseIfHeard(SignificantTimeChange);
}
void AppDelegateBlarevox::_BroadcastUIApplicationWillChangeStatusBarFrameNotification() {
    RaiseIfHeard(WillChangeStatusBarFrame);
}
void AppDelegateBlarevox::_BroadcastUIApplicationWillChangeStatusBarOrientationNotification() {
    RaiseIfHeard(WillChangeStatusBarOrientation);
}
void AppDelegateBlarevox::_BroadcastUIApplicationDidFinishLaunchingNotification() {
    RaiseIfHeard(ApplicationDidFinishLaunching);
}
void AppDelegateBlarevox::_BroadcastUIApplicationDidBecomeActiveNotification() {
    RaiseIfHeard(ApplicationDidBecomeActive);
}
void AppDelegateBlarevox::_BroadcastUIApplicationWillResignActiveNotification() {
    RaiseIfHeard(ApplicationWillResignActive);
}
void AppDelegateBlarevox::_BroadcastUIApplicationWillTerminateNotification() {
    RaiseIfHeard(ApplicationWillTerminate);
}

// Lists each event by hand, the ready announcement included. An event added to the class needs a
// line here too, or its old handlers survive a reset and go on being called.
void AppDelegateBlarevox::ResetStatics() {
    RegisteredForRemoteNotifications.Reset();
    FailedToRegisterForRemoteNotifications.Reset();
    ReceivedRemoteNotification.Reset();
    ReceivedLocalNotification.Reset();
    OpenURL.Reset();
    ReceivedMemoryWarning.Reset();
    SignificantTimeChange.Reset();
    WillChangeStatusBarFrame.Reset();
    WillChangeStatusBarOrientation.Reset();
    ApplicationDidFinishLaunching.Reset();
    ApplicationDidBecomeActive.Reset();
    ApplicationWillResignActive.Reset();
    ApplicationWillTerminate.Reset();
    ApplicationReadyToRecieveMessages.Reset();
}

}  // namespace SVCore

namespace {
// Exists for its initialiser, which registers the hook during static initialisation. Nothing reads
// the value, hence the attribute.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVCore::AppDelegateBlarevox::ResetStatics);
}  // namespace
