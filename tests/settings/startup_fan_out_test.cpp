// The packaged boot scene with its real modules, offline: the pause fan-out
// writes the back-end cache file and schedules the settings document's
// reminders before the low-priority pause event, resume cancels them, and
// quit writes the save buckets without telling notifications; the real
// analytics router flushes its providers on pause and quit, not on resume.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics_layer.h"
#include "analytics/providers/provider.h"
#include "analytics/records/analytics_manager.h"
#include "analytics/records/base_provider.h"
#include "analytics/router/analytics_handler.h"
#include "backend/client/server.h"
#include "core/bootstrap.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/storage/data_root.h"
#include "platform/device/local_notifications.h"
#include "platform/device/native_plugins.h"
#include "platform/net/reachability.h"
#include "settings/document/game_settings.h"
#include "settings/service_layer.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/support/service_fixture.h"

namespace {

using Platform::LocalNotifications;
using SVCore::Events::CoreEvents;

// The tests drive pause, resume and quit through the engine runtime and note what is visible at
// each core event. Work done between a high-priority event and its low-priority partner shows up
// as a difference between two neighbouring notes, which is how the order of the fan-out is
// checked.
class StartupFanOutTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Set before the layers are installed and the scene is loaded, so that start-up is offline
        // from its first step and the reminders come from the packaged document.
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        // A device outside the consent region: no consent pop-up (and its record) at start-up.
        Platform::DeviceLocation::SetCountry(std::string("US"));
        // As the game program sets the layers up before the boot scene.
        SVGameSettings::ServiceLayer::Install();
        SVAnalytics::AnalyticsLayer::Install();
    }

    // The object-cache files in the data directory.
    static std::vector<std::string> CacheFiles() {
        std::vector<std::string> out;
        std::error_code ec;
        // Given an error code, the iterator does not throw when the directory cannot be opened. It
        // equals the end iterator, and the list comes back empty.
        for (const auto& entry : std::filesystem::directory_iterator(Platform::DataRoot::PersistentDataPath(), ec)) {
            const std::string name = entry.path().filename().string();
            // Searching backwards from position 0 can match only at the start of the name, so this
            // is a prefix test, and files with anything after the prefix count as well.
            if (name.rfind(SVServer::Server::ServerCache::SAVE_CACHE_SERIALIZED, 0) == 0) out.push_back(name);
        }
        return out;
    }

    // One note of the state at an event. The defaulted comparison lets a whole run be checked
    // against a single expected list, and the stream operator makes a mismatch readable in the
    // test's output.
    struct Seen {
        std::string who;
        bool cacheWritten;
        size_t notifications;
        bool operator==(const Seen&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
            return out << s.who << " {cache written " << s.cacheWritten << ", notifications " << s.notifications << "}";
        }
    };
    // Reads the disk and the schedule at the moment of the call, so it has to run inside the event
    // handlers. Calling it after Pause returns would show only the end state.
    void Look(const std::string& who) {
        m_seen.push_back({who, !CacheFiles().empty(), LocalNotifications::Scheduled().size()});
    }
    std::vector<Seen> m_seen;
};

TEST_F(StartupFanOutTest, PauseWritesTheCacheAndSchedulesTheDocumentsRemindersResumeCancelsThem) {
    Engine::SceneManager::LoadSceneNow("Boot");
    ASSERT_NE(SVCore::Bootstrap::Instance(), nullptr);
    ASSERT_NE(SVCore::Kestrun::Server(), nullptr);
    // Start-up leaves a cache file of its own; the pause must write one afresh.
    for (const auto& name : CacheFiles())
        std::filesystem::remove(std::filesystem::path(Platform::DataRoot::PersistentDataPath()) / name);
    // If an old file were left, the cache would already count as written at the high-priority
    // pause, and the test could not tell whether the pause wrote anything.
    ASSERT_TRUE(CacheFiles().empty());
    // The flag is true for a pause and false for a resume, so each of the two pause handlers
    // yields two differently named notes in a run.
    CoreEvents::highPriorityOnApplicationPause.Subscribe([this](bool p) { Look(p ? "high pause" : "high resume"); });
    CoreEvents::lowPriorityOnApplicationPause.Subscribe([this](bool p) { Look(p ? "low pause" : "low resume"); });
    CoreEvents::highPriorityOnApplicationQuit.Subscribe([this] { Look("high quit"); });
    CoreEvents::lowPriorityOnApplicationQuit.Subscribe([this] { Look("low quit"); });

    Engine::Runtime::Instance().Pause(true);
    // The packaged document's three reminders, one, three and seven days on, in its texts.
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 3u);
    std::vector<int64_t> delays;
    for (const auto& n : scheduled) {
        delays.push_back(n.delaySeconds);
        // A title or body equal to this text would mean that the reminder was scheduled with a
        // placeholder instead of its words.
        EXPECT_NE(n.title, "-KEY NOT FOUND-");
        EXPECT_NE(n.body, "-KEY NOT FOUND-");
    }
    // Delays are in seconds: one day is 86400, three days are 259200 and seven days 604800. The
    // comparison also fixes the order in which they were scheduled.
    EXPECT_EQ(delays, (std::vector<int64_t>{86400, 259200, 604800}));

    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    // Between the two pause notes the file appears and the count goes from 0 to 3, so both steps
    // run there. At the high-priority resume the three are still scheduled, and by the
    // low-priority one they are gone. Quit leaves the count at 0, so it schedules nothing again.
    EXPECT_EQ(m_seen, (std::vector<Seen>{{"high pause", false, 0},
                                         {"low pause", true, 3},
                                         {"high resume", true, 3},
                                         {"low resume", true, 0},
                                         {"high quit", true, 0},
                                         {"low quit", true, 0}}));
    EXPECT_EQ(LocalNotifications::CancelAllCount(), 2) << "once at start-up, once on resume; not on quit";
}

// Notes the sessions it is asked to flush.
class FlushCounter : public SVAnalytics::Provider {
public:
    // The router takes ownership of the provider, so the calls are noted in a list that the test
    // holds and can read without keeping a pointer to the provider.
    explicit FlushCounter(std::vector<std::string>& seen) : Provider("FlushCounter"), m_seen(seen) {}
    void FlushSession() override { m_seen.push_back("flush"); }

private:
    std::vector<std::string>& m_seen;  // the test's, which outlives the run
};

TEST_F(StartupFanOutTest, TheRealRouterFlushesOnPauseAndQuitButNotOnResume) {
    Engine::SceneManager::LoadSceneNow("Boot");
    ASSERT_NE(SVCore::Kestrun::Analytics(), nullptr);
    // The facade hands out a more general type. The cast gives null for any other kind of handler,
    // so the assertion below makes sure that the real router is under test.
    auto* router = dynamic_cast<SVAnalytics::AnalyticsHandler*>(SVCore::Kestrun::Analytics()->GetAnalyticsHandler());
    ASSERT_NE(router, nullptr);
    // Checked before the counter is registered, since that would add a name to the list.
    EXPECT_EQ(router->ProviderNames(), (std::vector<std::string>{"Tenjin", "GA", "Facebook"}));
    std::vector<std::string> seen;
    router->RegisterProvider(std::make_unique<FlushCounter>(seen));
    // These handlers write to the same list as the counter, which puts events and flushes on one
    // timeline and makes their relative order comparable.
    CoreEvents::highPriorityOnApplicationPause.Subscribe([&](bool p) { seen.push_back(p ? "high pause" : "high resume"); });
    CoreEvents::lowPriorityOnApplicationPause.Subscribe([&](bool p) { seen.push_back(p ? "low pause" : "low resume"); });
    CoreEvents::highPriorityOnApplicationQuit.Subscribe([&] { seen.push_back("high quit"); });
    CoreEvents::lowPriorityOnApplicationQuit.Subscribe([&] { seen.push_back("low quit"); });

    Engine::Runtime::Instance().Pause(true);
    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    // On pause and on quit the flush falls between the high-priority and the low-priority event.
    // On resume those two follow each other with nothing between them.
    EXPECT_EQ(seen, (std::vector<std::string>{"high pause", "flush", "low pause", "high resume", "low resume",
                                              "high quit", "flush", "low quit"}));
    const auto& fanOuts = SVCore::Bootstrap::Instance()->FanOuts();
    ASSERT_EQ(fanOuts.size(), 3u);
    // The fan-out named quit must hold the quit step, and both others the pause step, so the
    // router is told of a resume too although it flushes nothing then. The search proves only that
    // the step is present; its place in the order is shown by the list above.
    for (const auto& fanOut : fanOuts) {
        const std::string step = fanOut.name == "quit" ? "AnalyticsHandler.DoOnApplicationQuit"
                                                        : "AnalyticsHandler.DoOnApplicationPause";
        EXPECT_NE(std::find(fanOut.steps.begin(), fanOut.steps.end(), step), fanOut.steps.end()) << fanOut.name;
    }
}

// Notes what the schema-record manager hands on, by event name.
class RecordCounter : public SVAnalytics::BaseProvider {
public:
    explicit RecordCounter(std::vector<std::string>& seen) : m_seen(seen) {}
    // Leaves no note. In the expected list a session start is visible only through its app_session
    // record.
    void StartSession() override {}
    void FlushSession() override { m_seen.push_back("flush"); }
    void LogEventInternal(SVAnalytics::BaseSchema& record) override {
        std::string line = record.EventName();
        const auto& table = record.GetDataDictionary();
        // The context is added only when it is there and is a string: app_session with the context
        // ENDED gives the line "app_session ENDED". Otherwise the line is the bare event name.
        if (const auto* context = table.Find("app_action_context"); context && context->IsString())
            line += " " + std::string(context->AsString());
        m_seen.push_back(line);
    }
    void AppSuspendHasBegun(bool suspend) override { m_seen.push_back(suspend ? "suspend" : "unsuspend"); }

private:
    std::vector<std::string>& m_seen;  // the test's, which outlives the run
};

TEST_F(StartupFanOutTest, TheRealRecordManagerEndsAndStartsSessionsInThePauseFanOut) {
    Engine::SceneManager::LoadSceneNow("Boot");
    ASSERT_NE(SVCore::Kestrun::Analytics(), nullptr);
    auto* manager = dynamic_cast<SVAnalytics::AnalyticsManager*>(SVCore::Kestrun::Analytics()->GetAnalyticsManager());
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> seen;
    manager->RegisterProvider(std::make_unique<RecordCounter>(seen));
    // Only the high-priority events are noted here, so the expected list shows what comes before
    // and after them but has no low-priority entries.
    CoreEvents::highPriorityOnApplicationPause.Subscribe([&](bool p) { seen.push_back(p ? "high pause" : "high resume"); });
    CoreEvents::highPriorityOnApplicationQuit.Subscribe([&] { seen.push_back("high quit"); });

    Engine::Runtime::Instance().Pause(true);
    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    // The suspend notice comes before the high-priority event, and the session record and the
    // flush after it. Quit differs from pause: it suspends and flushes but logs no ENDED record.
    EXPECT_EQ(seen, (std::vector<std::string>{"suspend", "high pause", "app_session ENDED", "flush", "unsuspend",
                                              "high resume", "app_session STARTED", "suspend", "high quit", "flush"}));
    // Agrees with the two app_session lines above, one from the pause and one from the resume;
    // quit adds none.
    EXPECT_EQ(manager->RecordCount(), 2);
}

}  // namespace
