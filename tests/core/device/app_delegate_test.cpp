/*
 * Sends named messages to an AppDelegateBlarevox component and checks which static events it
 * raises, then covers the application version and the review-request routine. Messages arrive
 * either directly through Engine::SendMessage, whose result is the number of components that
 * handled them, or through the Platform::Broadcast plugin, which holds posts until the receiver
 * reports that it is ready. The events belong to the class and not to one receiver, so two
 * receivers on an object raise the same event twice for one message.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/device/app_delegate_blarevox.h"
#include "core/device/application.h"
#include "core/device/native_review_request.h"
#include "core/save_data/save_data_hooks.h"
#include "engine/game_object.h"
#include "engine/messages.h"
#include "engine/routine.h"
#include "platform/device/device_info.h"
#include "platform/device/native_plugins.h"
#include "tests/core/core_services_fixture.h"

using CoreServicesTesting::CoreServicesTest;
using SVCore::AppDelegateBlarevox;

namespace {

class AppDelegateTest : public CoreServicesTest {
protected:
    // The object must carry OBJECT_NAME because both SendMessage by name and the plugin look the
    // receiver up by it. The test keeps plain pointers, so neither may be used after the object is
    // destroyed.
    AppDelegateBlarevox* CreateReceiver() {
        m_object = Engine::GameObject::Create(AppDelegateBlarevox::OBJECT_NAME);
        return m_object->AddComponent<AppDelegateBlarevox>();
    }

    // Every event, by a label, counting its raises and keeping text arguments.
    void ListenToEverything() {
        // Both makers produce callbacks that append one entry per raise; an event without text
        // adds an empty string. The number of entries is thus the number of raises for either
        // kind. The callbacks capture the fixture and the label pointer by value, so they stay
        // valid after this method returns, but not beyond the fixture's life.
        auto count = [this](const char* label) { return [this, label] { raised[label].push_back(""); }; };
        auto keep = [this](const char* label) {
            return [this, label](const std::string& text) { raised[label].push_back(text); };
        };
        AppDelegateBlarevox::RegisteredForRemoteNotifications.Subscribe(keep("registered"));
        AppDelegateBlarevox::FailedToRegisterForRemoteNotifications.Subscribe(count("failed"));
        AppDelegateBlarevox::ReceivedRemoteNotification.Subscribe(keep("remote"));
        AppDelegateBlarevox::ReceivedLocalNotification.Subscribe(count("local"));
        AppDelegateBlarevox::OpenURL.Subscribe(keep("url"));
        AppDelegateBlarevox::ReceivedMemoryWarning.Subscribe(count("memory"));
        AppDelegateBlarevox::SignificantTimeChange.Subscribe(count("time"));
        AppDelegateBlarevox::WillChangeStatusBarFrame.Subscribe(count("frame"));
        AppDelegateBlarevox::WillChangeStatusBarOrientation.Subscribe(count("orientation"));
        AppDelegateBlarevox::ApplicationDidFinishLaunching.Subscribe(count("launched"));
        AppDelegateBlarevox::ApplicationDidBecomeActive.Subscribe(count("active"));
        AppDelegateBlarevox::ApplicationWillResignActive.Subscribe(count("resign"));
        AppDelegateBlarevox::ApplicationWillTerminate.Subscribe(count("terminate"));
        AppDelegateBlarevox::ApplicationReadyToRecieveMessages.Subscribe(count("ready"));
    }

    Engine::GameObject* m_object = nullptr;
    // Label to texts, in the order raised. Reading with [] inserts an empty entry for a missing
    // label, so clear the map before comparing it as a whole.
    std::map<std::string, std::vector<std::string>> raised;
};

// A host for routines.
class Host : public Engine::Component {};

}  // namespace

TEST_F(AppDelegateTest, EachMessageRaisesItsOwnEventWithItsText) {
    CreateReceiver();
    ListenToEverything();
    struct Case {
        const char* handler;
        std::optional<std::string> argument;
        const char* label;
        const char* expected;
    };
    // A row without an argument expects the empty text in both kinds of event. For example, the
    // "failed" row must leave exactly {"failed": {""}}, while the first row leaves {"registered":
    // {"tok-1"}}.
    const Case cases[] = {
        {"_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification", "tok-1", "registered", "tok-1"},
        {"_BroadcastUIApplicationDidFailToRegisterForRemoteNotificationsNotification", std::nullopt, "failed", ""},
        {"_BroadcastUIApplicationDidReceiveRemoteNotificationNotification", "{\"a\":1}", "remote", "{\"a\":1}"},
        {"_BroadcastUIApplicationDidReceiveLocalNotificationNotification", std::nullopt, "local", ""},
        {"_BroadcastUIApplicationDidOpenURL", "heist://open?x=1", "url", "heist://open?x=1"},
        {"_BroadcastUIApplicationDidReceiveMemoryWarningNotification", std::nullopt, "memory", ""},
        {"_BroadcastUIApplicationSignificantTimeChangeNotification", std::nullopt, "time", ""},
        {"_BroadcastUIApplicationWillChangeStatusBarFrameNotification", std::nullopt, "frame", ""},
        {"_BroadcastUIApplicationWillChangeStatusBarOrientationNotification", std::nullopt, "orientation", ""},
        {"_BroadcastUIApplicationDidFinishLaunchingNotification", std::nullopt, "launched", ""},
        {"_BroadcastUIApplicationDidBecomeActiveNotification", std::nullopt, "active", ""},
        {"_BroadcastUIApplicationWillResignActiveNotification", std::nullopt, "resign", ""},
        {"_BroadcastUIApplicationWillTerminateNotification", std::nullopt, "terminate", ""},
        // A text-taking handler sent no text receives the empty text.
        {"_BroadcastUIApplicationDidOpenURL", std::nullopt, "url", ""},
    };
    for (const Case& c : cases) {
        // Without this, entries from earlier rows would remain and the whole-map comparison would
        // fail from the second row on.
        raised.clear();
        EXPECT_EQ(Engine::SendMessage("AppDelegateBlarevox", c.handler, c.argument), 1) << c.handler;
        // Comparing the whole map also catches a handler that raises a second event or raises its
        // own twice.
        EXPECT_EQ(raised, (std::map<std::string, std::vector<std::string>>{{c.label, {c.expected}}})) << c.handler;
    }
    raised.clear();
    // A name without a handler is reported by a result of 0 and raises nothing.
    EXPECT_EQ(Engine::SendMessage("AppDelegateBlarevox", "_BroadcastUnknown", std::string("x")), 0);
    EXPECT_TRUE(raised.empty());
}

TEST_F(AppDelegateTest, TokenReachesEverySubscriberOnceAndWarningsEachTime) {
    CreateReceiver();
    std::vector<std::string> calls;
    AppDelegateBlarevox::RegisteredForRemoteNotifications.Subscribe(
        [&](const std::string& token) { calls.push_back("first:" + token); });
    AppDelegateBlarevox::RegisteredForRemoteNotifications.Subscribe(
        [&](const std::string& token) { calls.push_back("second:" + token); });
    int warnings = 0;
    AppDelegateBlarevox::ReceivedMemoryWarning.Subscribe([&] { ++warnings; });

    Engine::SendMessage("AppDelegateBlarevox", "_BroadcastUIApplicationDidRegisterForRemoteNotificationsNotification",
                        std::string("abc"));
    Engine::SendMessage("AppDelegateBlarevox", "_BroadcastUIApplicationDidReceiveMemoryWarningNotification");
    Engine::SendMessage("AppDelegateBlarevox", "_BroadcastUIApplicationDidReceiveMemoryWarningNotification");
    // Subscribers run in the order they subscribed, and each gets the same token.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:abc", "second:abc"}));
    EXPECT_EQ(warnings, 2);

    // Without subscribers a message is dropped quietly.
    AppDelegateBlarevox::ResetStatics();
    // The result is still 1, because it counts handlers that ran and not subscribers that were
    // told.
    EXPECT_EQ(Engine::SendMessage("AppDelegateBlarevox", "_BroadcastUIApplicationDidOpenURL", std::string("u")), 1);
}

TEST_F(AppDelegateTest, ReadyForMessagesStartsThePluginWhichThenDeliversByName) {
    auto* receiver = CreateReceiver();
    ListenToEverything();
    // Posted before the receiver is ready: the plugin holds it.
    Platform::Broadcast::Post("_BroadcastUIApplicationDidFinishLaunchingNotification");
    EXPECT_TRUE(raised.empty());

    // Becoming ready does three things in this one call: it starts the plugin, raises the ready
    // event and lets the held launch message through. No frame step is needed.
    receiver->SetReadyForMessages();
    EXPECT_EQ(Platform::Broadcast::StartCount(), 1);
    EXPECT_EQ(raised["ready"].size(), 1u);
    EXPECT_EQ(raised["launched"].size(), 1u);

    Platform::Broadcast::Post("_BroadcastUIApplicationDidOpenURL", "heist://stage/3");
    EXPECT_EQ(raised["url"], std::vector<std::string>{"heist://stage/3"});

    // An inactive receiver object gets nothing.
    m_object->SetActive(false);
    Platform::Broadcast::Post("_BroadcastUIApplicationDidOpenURL", "lost");
    EXPECT_EQ(raised["url"].size(), 1u);

    // Raises the ready event again without restarting the plugin: the event count goes to 2 while
    // the start count stays at 1.
    receiver->SendReadyToRecieveMessagesEvent();
    EXPECT_EQ(raised["ready"].size(), 2u);
    EXPECT_EQ(Platform::Broadcast::StartCount(), 1);
}

TEST_F(AppDelegateTest, MessagesReachEveryReceiverOnTheObjectWhileItLives) {
    auto* first = CreateReceiver();
    // A second component of the same type on the same object, so one message now has two handlers.
    m_object->AddComponent<AppDelegateBlarevox>();
    first->SetEnabled(false);  // disabled components still receive messages
    int warnings = 0;
    AppDelegateBlarevox::ReceivedMemoryWarning.Subscribe([&] { ++warnings; });
    // The result and the single subscriber's counter both come to 2: each receiver handles the
    // message and raises the shared static event once.
    EXPECT_EQ(Engine::SendMessage(m_object, "_BroadcastUIApplicationDidReceiveMemoryWarningNotification"), 2);
    EXPECT_EQ(warnings, 2);

    Engine::DestroyImmediate(m_object);
    // Sent by name because m_object now points to a destroyed object. The lookup finds no
    // receiver, so the result is 0 and the counter stays at 2.
    EXPECT_EQ(Engine::SendMessage("AppDelegateBlarevox", "_BroadcastUIApplicationDidReceiveMemoryWarningNotification"), 0);
    EXPECT_EQ(warnings, 2);
}

TEST_F(AppDelegateTest, VersionComponentsByDepth) {
    EXPECT_EQ(SVCore::Application::GetApplicationVersion(), "1.1.3.2185");
    struct Case {
        int depth;
        const char* version;
    };
    // A depth below 1 counts as 1, and a depth beyond the parts present is filled with zeros. With
    // "1.1.3.2185", depth 2 gives "1.1" and depth 6 gives "1.1.3.2185.0.0".
    for (Case c : {Case{-3, "1"}, Case{0, "1"}, Case{1, "1"}, Case{2, "1.1"}, Case{3, "1.1.3"}, Case{4, "1.1.3.2185"},
                   Case{5, "1.1.3.2185.0"}, Case{6, "1.1.3.2185.0.0"}})
        EXPECT_EQ(SVCore::Application::GetApplicationVersion(c.depth), c.version) << c.depth;

    SVCore::Application::SetApplicationVersion("2.0");
    // Padding depends on the parts the version really has: "2.0" has two, so depth 3 adds one
    // zero.
    EXPECT_EQ(SVCore::Application::GetApplicationVersion(3), "2.0.0");
}

TEST_F(AppDelegateTest, OneVersionForApplicationDeviceAndSaveData) {
    EXPECT_EQ(Platform::DeviceInfo::ApplicationVersion(), "1.1.3.2185");
    EXPECT_EQ(SVCore::SaveData::SaveDataHooks::ApplicationVersion(), "1.1.3.2185");
    // One setter must change all the readers; if the device or the save data kept its own copy,
    // the values below would differ.
    SVCore::Application::SetApplicationVersion("1.2.0.3000");
    EXPECT_EQ(Platform::DeviceInfo::ApplicationVersion(), "1.2.0.3000");
    EXPECT_EQ(SVCore::SaveData::SaveDataHooks::ApplicationVersion(), "1.2.0.3000");
}

TEST_F(AppDelegateTest, ReviewRequestEndsAfterOneFrameWithoutCallbacks) {
    auto* host = Engine::GameObject::Create("Host")->AddComponent<Host>();
    int callbacks = 0;
    // Both callbacks raise the same counter, so a final 0 proves that neither ran. They hold a
    // reference to a local, which is fine because the routine ends within this test.
    auto handle = host->StartRoutine(
        SVCore::NativeReviewRequest::RequestReview([&] { ++callbacks; }, [&] { ++callbacks; }));
    EXPECT_TRUE(handle.IsRunning());
    driver.Step();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(callbacks, 0);
}
