/*
 * Checks how reminders become scheduled device notifications, end to end and through direct calls.
 * The first test loads the boot scene, installs a reminder source and pauses the runtime, then
 * reads the result from the fake-free path of LocalNotifications, the log and the schedule file;
 * resuming must empty the schedule. The second test drives a scheduler object directly, without a
 * scene or a source. Both compare against the shared schedule in LocalNotifications, so the order
 * of the sends and cancels within a test matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/facade/kestrun.h"
#include "core/notifications/local_push_notification.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/device/local_notifications.h"
#include "tests/support/service_fixture.h"

using SVCore::Notifications::LocalPushNotification;
using SVCore::Notifications::PushNotificationEntry;
using Platform::LocalNotifications;

namespace {

class LocalPushNotificationTest : public TestSupport::ServiceTest {
protected:
    // The boot scene's components, registered here so the test also runs alone.
    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::RegisterCoreComponentTypes();
    }
    // Returns the delays in the order LocalNotifications lists them, so a comparison also checks
    // the order of scheduling.
    static std::vector<int64_t> Delays() {
        std::vector<int64_t> out;
        for (const auto& n : LocalNotifications::Scheduled()) out.push_back(n.delaySeconds);
        return out;
    }
};

TEST_F(LocalPushNotificationTest, SettingsRemindersAreScheduledOnPauseAndCancelledOnResume) {
    Engine::SceneManager::LoadSceneNow("Boot");  // localisation and the scheduler, as at start-up
    ASSERT_NE(SVCore::Bootstrap::Instance(), nullptr);
    EXPECT_EQ(LocalNotifications::CancelAllCount(), 1);  // start-up cancels what an earlier run left

    // The source gives delays in milliseconds and localisation keys rather than finished texts. It
    // has to be set before the pause, because the pause is what asks for the entries.
    LocalPushNotification::SetReminderSource([] {
        return std::optional<std::vector<PushNotificationEntry>>({
            {3600000, "Notifications.ComeBack1.Title", "Notifications.ComeBack1.Message"},
            {86400000, "Notifications.Unknown", std::nullopt},
            {1000, std::nullopt, "Notifications.ComeBack1.Message"},  // no title: skipped
        });
    });
    Engine::LogCapture log;
    Engine::Runtime::Instance().Pause(true);
    // 3600000 ms / 1000 = 3600 s and 86400000 ms / 1000 = 86400 s; the third entry adds nothing.
    EXPECT_EQ(Delays(), (std::vector<int64_t>{3600, 86400}));
    const auto scheduled = LocalNotifications::Scheduled();
    // Stops the test here on a wrong count, since the lines below index both elements.
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].title, "Your crew is waiting");
    EXPECT_EQ(scheduled[0].body, "The next vault is ready. Come back and crack it!");
    // A key without a translation does not drop the reminder: it is scheduled with this
    // placeholder as its title, and its missing message does not block it either.
    EXPECT_EQ(scheduled[1].title, "-KEY NOT FOUND-");
    EXPECT_TRUE(scheduled[0].silent);
    EXPECT_EQ(scheduled[0].smallIconColor, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}));
    bool loggedDelay = false;
    for (const auto& e : log.Entries()) loggedDelay |= e.message == "Set NOTIFICATION 3600";
    EXPECT_TRUE(loggedDelay);

    // The schedule is kept in the data root, one line a notification.
    auto file = Platform::FileSystem::ReadTextFile(
        Platform::FileSystem::Join(Platform::DataRoot::PersistentDataPath(), LocalNotifications::SCHEDULE_FILE));
    ASSERT_TRUE(file.has_value());
    // The tabs on both sides pin whole fields: the delay in seconds, directly followed by the
    // localised title.
    EXPECT_NE(file->find("\t3600\tYour crew is waiting\t"), std::string::npos);

    Engine::Runtime::Instance().Pause(false);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}

TEST_F(LocalPushNotificationTest, DelaysAreWholeSecondsAndATitleIsNeeded) {
    LocalPushNotification scheduler;
    // The delay and body are usable here, so the -1 comes from the missing title alone.
    EXPECT_EQ(scheduler.SendLocalPushNotification(1000, std::nullopt, "body", ""), -1);
    const int32_t id = scheduler.SendLocalPushNotification(1999, std::string("t"), "b", "");
    scheduler.SendLocalPushNotification(59999, std::string("t"), "b", "");
    EXPECT_GT(id, 0);
    // Milliseconds are cut, not rounded: 1999 / 1000 gives 1 and 59999 / 1000 gives 59.
    EXPECT_EQ(Delays(), (std::vector<int64_t>{1, 59}));
    // The id alone picks the notification; the text argument matches nothing that was sent, yet
    // the 1-second entry goes.
    scheduler.CancelLocalNotification("ignored", id);
    EXPECT_EQ(Delays(), (std::vector<int64_t>{59}));
    // Without a reminder source, a pause schedules nothing more.
    scheduler.DoOnApplicationPause(true);
    EXPECT_EQ(Delays(), (std::vector<int64_t>{59}));
    // Through the facade: nothing without a scheduler.
    SVCore::Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {});
    SVCore::Kestrun::Core()->CreateLocalPushNotification(5000, "t", "b", "");
    EXPECT_EQ(Delays(), (std::vector<int64_t>{59}));
}

}  // namespace
