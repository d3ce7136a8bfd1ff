// The pause, resume and quit fan-outs in order, told apart by what each
// module had done when a later step looked: the schema-record manager and the
// named-event router, the high-priority events, use statistics (its session
// record reaches the router), save buckets reaching the store file, the ads
// and consent modules, the back-end client, local notifications and the
// low-priority events, on a real key-value store. The modules of the higher
// layers are recording stand-ins registered with the facade before start-up,
// as those layers register theirs; also their cross links and start actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/facade/module_interfaces.h"
#include "core/notifications/local_push_notification.h"
#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/save_data/buckets/bucket_use_stats.h"
#include "core/save_data/save_data_codec.h"
#include "core/stats/use_stats_manager.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/clock.h"
#include "platform/storage/key_value_store.h"
#include "platform/device/local_notifications.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/boot_scene.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Bootstrap;
using SVCore::Kestrun;
using SVCore::Events::CoreEvents;
using Platform::LocalNotifications;

// 2026-06-01 12:00:00 UTC, and a minute later.
constexpr int64_t BOOT_MS = 1780315200000;
constexpr int64_t PAUSE_MS = BOOT_MS + 60000;
constexpr const char* STAGE_KEY = ::BucketGameplay::COMPLETED_STAGE_COUNT;

// What the modules had done when a step of a fan-out looked.
struct Seen {
    std::string who;
    bool sessionClosed = false;    // use statistics stamped the end of the session
    int32_t sessions = 0;          // use statistics counted a new session on resume
    bool sessionInFile = false;    // the stamped use-stats bucket is in the store file
    int32_t stagesInFile = 0;      // the stage count as the store file holds it
    size_t notifications = 0;      // scheduled local notifications
    int cancelAlls = 0;            // times every notification was cancelled
    size_t events = 0;             // events the named-event router was sent

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.who << " {closed " << s.sessionClosed << ", sessions " << s.sessions << ", session in file "
               << s.sessionInFile << ", stages in file " << s.stagesInFile << ", notifications " << s.notifications
               << ", cancel-alls " << s.cancelAlls << ", events " << s.events << "}";
}

class BootstrapFanOutTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Platform::Clock::SetNowSource([this] { return m_now; });
        SVCore::RegisterCoreComponentTypes();
        SVCore::Notifications::LocalPushNotification::SetReminderSource([] {
            return std::optional<std::vector<SVCore::Notifications::PushNotificationEntry>>(
                {{3600000, "Notifications.ComeBack1.Title", "Notifications.ComeBack1.Message"},
                 {86400000, "Notifications.ComeBack3.Title", "Notifications.ComeBack3.Message"}});
        });
        CoreEvents::highPriorityOnApplicationPause.Subscribe([this](bool) { Look("high"); });
        CoreEvents::lowPriorityOnApplicationPause.Subscribe([this](bool) { Look("low"); });
        CoreEvents::highPriorityOnApplicationQuit.Subscribe([this] { Look("high"); });
        CoreEvents::lowPriorityOnApplicationQuit.Subscribe([this] { Look("low"); });
        Bootstrap::SetServerModuleFactory([this](Engine::Component*) { return std::make_unique<Server>(*this); });
        // The higher layers' modules, registered before start-up as those layers do.
        Kestrun::InitialiseAnalyticsKestrun(&m_events, &m_records);
        Kestrun::InitialiseAdsKestrun(m_ads.get());
        Kestrun::InitialiseGDPRKestrun(&m_consent);
        Kestrun::InitialiseMarketKestrun(&m_market);
        Kestrun::InitialiseCrossPromotionKestrun(&m_crossPromotionManager, &m_crossPromotionDisplay);

        Engine::SceneManager::LoadSceneFromJson("Boot", TestSupport::BootScene());
        ASSERT_NE(Bootstrap::Instance(), nullptr);
        m_cancelAllsAtBoot = LocalNotifications::CancelAllCount();
        m_now = PAUSE_MS;
    }

    // Stand-ins that look when the fan-out reaches them.
    class Events : public TestSupport::RecordingAnalytics {
    public:
        explicit Events(BootstrapFanOutTest& test) : m_test(test) {}
        void DoOnApplicationPause(bool paused) override {
            RecordingAnalytics::DoOnApplicationPause(paused);
            m_test.Look("events");
        }
        void DoOnApplicationQuit() override {
            RecordingAnalytics::DoOnApplicationQuit();
            m_test.Look("events");
        }

    private:
        BootstrapFanOutTest& m_test;
    };
    class Records : public TestSupport::RecordingAnalyticsManager {
    public:
        explicit Records(BootstrapFanOutTest& test) : m_test(test) {}
        void AppSuspendHasBegun(bool suspend) override {
            RecordingAnalyticsManager::AppSuspendHasBegun(suspend);
            m_test.Look("suspend");
        }
        void DoOnApplicationPause(bool paused) override {
            RecordingAnalyticsManager::DoOnApplicationPause(paused);
            m_test.Look("records");
        }
        void DoOnApplicationQuit() override {
            RecordingAnalyticsManager::DoOnApplicationQuit();
            m_test.Look("records");
        }

    private:
        BootstrapFanOutTest& m_test;
    };
    class Ads : public TestSupport::FakeAds {
    public:
        explicit Ads(BootstrapFanOutTest& test) : m_test(test) {}
        void DoOnApplicationPause(bool paused) override {
            FakeAds::DoOnApplicationPause(paused);
            m_test.Look("ads");
        }

    private:
        BootstrapFanOutTest& m_test;
    };
    class Consent : public TestSupport::RecordingGDPR {
    public:
        explicit Consent(BootstrapFanOutTest& test) : m_test(test) {}
        void DoOnApplicationPause(bool paused) override {
            RecordingGDPR::DoOnApplicationPause(paused);
            m_test.Look("consent");
        }

    private:
        BootstrapFanOutTest& m_test;
    };
    // Notes, at the boot interstitial, whether the store was asked first.
    class CrossPromotionDisplay : public TestSupport::RecordingCrossPromotionDisplay {
    public:
        explicit CrossPromotionDisplay(const TestSupport::RecordingMarket& market) : m_market(market) {}
        bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) override {
            marketCallsBefore = m_market.calls;
            return RecordingCrossPromotionDisplay::TryShowBootPromotionInterstitial(std::move(onFinish));
        }
        std::vector<std::string> marketCallsBefore;

    private:
        const TestSupport::RecordingMarket& m_market;
    };

    // The back-end client, looking when the fan-out reaches it.
    class Server : public SVCore::IServerModule {
    public:
        explicit Server(BootstrapFanOutTest& test) : m_test(test) {}
        bool GetHasAuthPlayer() const override { return false; }
        std::string GetPlayerID() const override { return {}; }
        std::string GetInstallID() const override { return {}; }
        bool GetIsLiveEnvironment() const override { return false; }
        std::optional<std::string> GetClientABGroupIDFromTestID(const std::string&) const override {
            return std::nullopt;
        }
        void WriteOutCache() override {}
        void DoOnApplicationPause(bool) override { m_test.Look("server"); }
        void DoOnApplicationQuit() override { m_test.Look("server"); }

    private:
        BootstrapFanOutTest& m_test;
    };

    void Look(const std::string& who) {
        Seen s;
        s.who = who;
        auto* useStats = Kestrun::Core()->GetUseStats();
        s.sessionClosed = useStats->GetLastSessionFinishedTimeStamp() == PAUSE_MS;
        s.sessions = useStats->GetNumberOfSessions();
        // A second connection reads what reached the file, not what waits in memory.
        auto file = Platform::KeyValueStore::Open(StorePath());
        const nlohmann::json stats = BucketInFile(*file, SVCore::SaveData::BucketUseStats::BUCKET_KEY);
        s.sessionInFile = stats.value(SVCore::SaveData::BucketUseStats::SESSION_FINISHED_TIME_STAMP, nlohmann::json()) ==
                          std::to_string(PAUSE_MS);
        s.stagesInFile = BucketInFile(*file, ::BucketGameplay::BUCKET_KEY).value(STAGE_KEY, 0);
        s.notifications = LocalNotifications::Scheduled().size();
        s.cancelAlls = LocalNotifications::CancelAllCount() - m_cancelAllsAtBoot;
        s.events = m_events.events.size();
        m_seen.push_back(s);
    }

    // The values of a bucket as the file holds it (an empty table when absent).
    static nlohmann::json BucketInFile(const Platform::KeyValueStore& file, const char* bucketKey) {
        const auto envelope = nlohmann::json::parse(file.GetString(bucketKey), nullptr, false);
        if (!envelope.is_object() || !envelope.contains("data")) return nlohmann::json::object();
        const std::string data = envelope["data"].get<std::string>();
        const auto text = envelope.value("compressed", false) ? SVCore::SaveData::SaveDataCodec::Decompress(data)
                                                              : std::optional<std::string>(data);
        EXPECT_TRUE(text) << bucketKey;
        return text ? nlohmann::json::parse(*text) : nlohmann::json::object();
    }

    std::vector<Seen> TakeSeen() { return std::exchange(m_seen, {}); }

    int64_t m_now = BOOT_MS;
    std::vector<Seen> m_seen;
    int m_cancelAllsAtBoot = 0;
    Events m_events{*this};
    Records m_records{*this};
    std::unique_ptr<Ads> m_ads = std::make_unique<Ads>(*this);  // a test may destroy it
    Consent m_consent{*this};
    TestSupport::RecordingMarket m_market;
    TestSupport::FakeCrossPromotionManager m_crossPromotionManager;
    CrossPromotionDisplay m_crossPromotionDisplay{m_market};
};

TEST_F(BootstrapFanOutTest, PauseResumeAndQuitReachTheModulesInOrder) {
    Kestrun::Core()->SetInt(STAGE_KEY, 3);
    Engine::Runtime::Instance().Pause(true);
    // Each row: the step, then what was done by then.
    //              closed sessions in-file stages notes cancels events
    EXPECT_EQ(TakeSeen(), (std::vector<Seen>{{"suspend", false, 0, false, 0, 0, 0, 0},
                                             {"high", false, 0, false, 0, 0, 0, 0},
                                             {"events", true, 0, false, 0, 0, 0, 1},
                                             {"records", true, 0, false, 0, 0, 0, 1},
                                             {"ads", true, 0, true, 3, 0, 0, 1},
                                             {"consent", true, 0, true, 3, 0, 0, 1},
                                             {"server", true, 0, true, 3, 0, 0, 1},
                                             {"low", true, 0, true, 3, 2, 0, 1}}));
    EXPECT_EQ(m_events.events.at(0).name, SVCore::Stats::UseStatsManager::SESSION_LENGTH_EVENT);
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].delaySeconds, 3600);
    EXPECT_EQ(scheduled[1].delaySeconds, 86400);

    // Resume: a new session in memory, nothing written, every reminder cancelled.
    Kestrun::Core()->SetInt(STAGE_KEY, 4);
    Engine::Runtime::Instance().Pause(false);
    EXPECT_EQ(TakeSeen(), (std::vector<Seen>{{"suspend", true, 0, true, 3, 2, 0, 1},
                                             {"high", true, 0, true, 3, 2, 0, 1},
                                             {"events", true, 1, true, 3, 2, 0, 1},
                                             {"records", true, 1, true, 3, 2, 0, 1},
                                             {"ads", true, 1, true, 3, 2, 0, 1},
                                             {"consent", true, 1, true, 3, 2, 0, 1},
                                             {"server", true, 1, true, 3, 2, 0, 1},
                                             {"low", true, 1, true, 3, 0, 1, 1}}));

    // Quit: suspension first, buckets written and flushed before analytics
    // flush; use statistics, ads, consent and notifications are not told.
    Kestrun::Core()->SetInt(STAGE_KEY, 5);
    Engine::Runtime::Instance().Quit();
    EXPECT_EQ(TakeSeen(), (std::vector<Seen>{{"suspend", true, 1, true, 3, 0, 1, 1},
                                             {"high", true, 1, true, 3, 0, 1, 1},
                                             {"events", true, 1, true, 5, 0, 1, 1},
                                             {"records", true, 1, true, 5, 0, 1, 1},
                                             {"server", true, 1, true, 5, 0, 1, 1},
                                             {"low", true, 1, true, 5, 0, 1, 1}}));
    EXPECT_EQ(m_records.calls, (std::vector<std::string>{"AppSuspendHasBegun(true)", "Pause(true)",
                                                         "AppSuspendHasBegun(false)", "Pause(false)",
                                                         "AppSuspendHasBegun(true)", "Quit"}));
    EXPECT_EQ(m_consent.calls, (std::vector<std::string>{"Pause(true)", "Pause(false)"}));

    // The bootstrap keeps the steps it ran, as the program's report prints them.
    const auto& fanOuts = Bootstrap::Instance()->FanOuts();
    ASSERT_EQ(fanOuts.size(), 3u);
    EXPECT_EQ(fanOuts[0].name, "pause");
    EXPECT_EQ(fanOuts[0].steps,
              (std::vector<std::string>{"AnalyticsManager.AppSuspendHasBegun", "CoreEvents.highPriorityOnApplicationPause",
                                        "UseStatsManager.DoOnApplicationPause", "AnalyticsHandler.DoOnApplicationPause",
                                        "AnalyticsManager.DoOnApplicationPause", "SaveDataManager.SaveToDisk",
                                        "AdsManager.DoOnApplicationPause", "GDPRManager.DoOnApplicationPause",
                                        "Server.DoOnApplicationPause", "LocalPushNotification.DoOnApplicationPause",
                                        "CoreEvents.lowPriorityOnApplicationPause"}));
    EXPECT_EQ(fanOuts[1].name, "resume");
    EXPECT_EQ(fanOuts[1].steps,
              (std::vector<std::string>{"AnalyticsManager.AppSuspendHasBegun", "CoreEvents.highPriorityOnApplicationPause",
                                        "UseStatsManager.DoOnApplicationPause", "AnalyticsHandler.DoOnApplicationPause",
                                        "AnalyticsManager.DoOnApplicationPause", "AdsManager.DoOnApplicationPause",
                                        "GDPRManager.DoOnApplicationPause", "Server.DoOnApplicationPause",
                                        "LocalPushNotification.DoOnApplicationPause",
                                        "CoreEvents.lowPriorityOnApplicationPause"}));
    EXPECT_EQ(fanOuts[2].name, "quit");
    EXPECT_EQ(fanOuts[2].steps,
              (std::vector<std::string>{"AnalyticsManager.AppSuspendHasBegun", "CoreEvents.highPriorityOnApplicationQuit",
                                        "SaveDataManager.SaveToDisk", "AnalyticsHandler.DoOnApplicationQuit",
                                        "AnalyticsManager.DoOnApplicationQuit", "Server.DoOnApplicationQuit",
                                        "CoreEvents.lowPriorityOnApplicationQuit"}));
}

TEST_F(BootstrapFanOutTest, AGoneAdsModuleIsSkipped) {
    m_ads.reset();
    Engine::Runtime::Instance().Pause(true);
    const auto& steps = Bootstrap::Instance()->FanOuts().back().steps;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "AdsManager.DoOnApplicationPause"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "GDPRManager.DoOnApplicationPause"), 1);
    EXPECT_EQ(m_seen.back().who, "low");
}

TEST_F(BootstrapFanOutTest, CrossLinksAtStartUpThenTheBootPopUpsBeforeTheFirstFrame) {
    // The consent module went to the ads module before its first interstitial
    // was asked for; the store holds the named-event router.
    ASSERT_GE(m_ads->calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(m_ads->calls.begin(), m_ads->calls.begin() + 2),
              (std::vector<std::string>{"SetGDPRManager", "LoadInterstitial"}));
    EXPECT_EQ(m_ads->consent.Get(), &m_consent);
    EXPECT_EQ(m_market.calls, (std::vector<std::string>{"SetAnalyticsHandler"}));
    EXPECT_EQ(m_market.analytics.Get(), &m_events);
    EXPECT_TRUE(m_crossPromotionDisplay.bootWithCallback.empty()) << "the boot pop-ups wait for the start";

    driver.Step();
    // The boot cross-promotion interstitial (without a finished callback), then the subscription pop-up.
    EXPECT_EQ(m_crossPromotionDisplay.bootWithCallback, (std::vector<bool>{false}));
    EXPECT_EQ(m_crossPromotionDisplay.marketCallsBefore, (std::vector<std::string>{"SetAnalyticsHandler"}));
    EXPECT_EQ(m_market.calls, (std::vector<std::string>{"SetAnalyticsHandler", "TryShowBootSubscriptionPopUp"}));
    driver.Step();
    EXPECT_EQ(m_crossPromotionDisplay.bootWithCallback.size(), 1u);
}

TEST_F(BootstrapFanOutTest, OnlyTheLatestFanOutsAreKept) {
    for (size_t i = 0; i < Bootstrap::MAX_FAN_OUTS_KEPT + 3; ++i) Engine::Runtime::Instance().Pause(i % 2 == 0);
    const auto& fanOuts = Bootstrap::Instance()->FanOuts();
    ASSERT_EQ(fanOuts.size(), Bootstrap::MAX_FAN_OUTS_KEPT);
    // 19 alternating fan-outs, the first a pause: the last one kept is a pause too.
    EXPECT_EQ(fanOuts.back().name, "pause");
    EXPECT_EQ(fanOuts.front().name, "resume");
}

}  // namespace
