#pragma once
// The application-event receiver on the persistent scene object
// "AppDelegateBlarevox". The application-events plugin (Broadcast) delivers
// the device's life-cycle and push-notification events to it as named
// messages; each handler re-raises its event as a class-wide event.

#include <optional>
#include <string>
#include <string_view>

#include "core/events/event.h"
#include "engine/component.h"
#include "engine/messages.h"

namespace SVCore {

class AppDelegateBlarevox : public Engine::Component, public Engine::MessageReceiver {
public:
    static constexpr const char* OBJECT_NAME = "AppDelegateBlarevox";

    static inline Events::Event<const std::string&> RegisteredForRemoteNotifications;  // the push token
    static inline Events::Event<> FailedToRegisterForRemoteNotifications;
    static inline Events::Event<const std::string&> ReceivedRemoteNotification;  // the notification payload
    static inline Events::Event<> ReceivedLocalNotification;
    static inline Events::Event<const std::string&> OpenURL;  // the URL that opened the application
    static inline Events::Event<> ReceivedMemoryWarning;
    static inline Events::Event<> SignificantTimeChange;
    static inline Events::Event<> WillChangeStatusBarFrame;
    static inline Events::Event<> WillChangeStatusBarOrientation;
    static inline Events::Event<> ApplicationDidFinishLaunching;
    static inline Events::Event<> ApplicationDidBecomeActive;
    static inline Events::Event<> ApplicationWillResignActive;
    static inline Events::Event<> ApplicationWillTerminate;
    static inline Events::Event<> ApplicationReadyToRecieveMessages;

    // Raises ApplicationReadyToRecieveMessages, then starts the plugin, which
    // from then on delivers its messages to the object of this name.
    void SetReadyForMessages();
    void SendReadyToRecieveMessagesEvent();

    // Message handlers (the plugin calls them by name).
    void _BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification(const std::string& token);
    void _BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification();
    void _BroadcastUIApplicationDidReceiveRemoteNotificationNotification(const std::string& payload);
    void _BroadcastUIApplicationDidReceiveLocalNotificationNotification();
    void _BroadcastUIApplicationDidOpenURL(const std::string& url);
    void _BroadcastUIApplicationDidReceiveMemoryWarningNotification();
    void _BroadcastUIApplicationSignificantTimeChangeNotification();
    void _BroadcastUIApplicationWillChangeStatusBarFrameNotification();
    void _BroadcastUIApplicationWillChangeStatusBarOrientationNotification();
    void _BroadcastUIApplicationDidFinishLaunchingNotification();
    void _BroadcastUIApplicationDidBecomeActiveNotification();
    void _BroadcastUIApplicationWillResignActiveNotification();
    void _BroadcastUIApplicationWillTerminateNotification();

    // Runs the handler of that name with the message's text (an absent text
    // counts as empty for handlers that take one); false for an unknown name.
    bool ReceiveMessage(std::string_view method, const std::optional<std::string>& argument) override;

    // Drops every handler of every event (test fixtures).
    static void ResetStatics();
};

}  // namespace SVCore
