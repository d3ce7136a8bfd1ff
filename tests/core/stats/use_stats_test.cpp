/*
 * Drives the usage counters and session clock through boots, pauses, resumes and restarts on a
 * clock the tests move by hand, then reads the results from the getters, the saved values and a
 * recording analytics router. A pause closes the running session, adds its length to the saved
 * total and may send a session_length event; a resume counts a new session and restarts the clock.
 * Counts live in save data, so WriteSaveData has to come before a Restart that should keep them.
 * The event can also name the topmost pop-up and screen, found through a canvas source that is
 * static and must be reset after use.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/device/application.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/stats/use_stats_manager.h"
#include "core/json/json_value.h"
#include "core/utils/time_utils.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "tests/core/core_services_fixture.h"

using CoreServicesTesting::CoreServicesTest;
using CoreServicesTesting::RecordingAnalytics;
using CoreServicesTesting::START_MS;
using SVCore::Stats::UseStatsManager;
using SVCore::Utils::JsonValue;

namespace {

class UseStatsTest : public CoreServicesTest {
protected:
    SVCore::Kestrun::CoreAccess& Core() { return *SVCore::Kestrun::Core(); }
    std::string SavedText(const char* key) { return Core().GetString(key, "<none>").value_or("<none>"); }

    // Names of the parameters of a sent event, in order.
    static std::vector<std::string> ParamNames(const RecordingAnalytics::Sent& sent) {
        std::vector<std::string> names;
        for (const auto& p : sent.params) names.push_back(p.name);
        return names;
    }
    // Returns a reference, so the fallback is a static that outlives the call. ADD_FAILURE records
    // the missing parameter and lets the test go on to its other checks.
    static const JsonValue& Param(const RecordingAnalytics::Sent& sent, const std::string& name) {
        for (const auto& p : sent.params)
            if (p.name == name) return p.value;
        static const JsonValue none;
        ADD_FAILURE() << "no parameter " << name;
        return none;
    }
};

// Adds nothing to its base; attaching it is what makes a test object count as a pop-up and not as
// a screen.
class TestPopUp : public SVUserInterface::PopUpBase {};

// One direct child of the core canvas.
struct Child {
    // Deliberately usable from plain braces: {"StartScreen"} gives an active screen without a
    // canvas of its own.
    Child(const char* name, bool popUp = false, bool active = true,
          std::optional<std::pair<int, int>> canvas = std::nullopt)
        : name(name), popUp(popUp), active(active), canvas(canvas) {}
    const char* name;
    bool popUp;
    bool active;
    std::optional<std::pair<int, int>> canvas;  // its own canvas: sorting layer value and order
};

struct NamingCase {
    const char* label;
    std::vector<Child> children;
    // Here and for the screen name, nullopt means that the parameter must be absent from the
    // event, not sent empty.
    std::optional<std::string> popUpName;
    std::optional<std::string> screenName;
    bool rootCanvas = true;  // the core canvas object carries a canvas (layer 0, order 0)
};

}  // namespace

// The boot that first sees a version counts in the total but not in the count for that version,
// hence 1 and 0. Booting does not count a session; only a resume does.
TEST_F(UseStatsTest, FreshInstallCountsOneBootAndNoSession) {
    auto& stats = Boot();
    EXPECT_EQ(stats.GetNumberOfBoots(), 1);
    EXPECT_EQ(stats.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(stats.GetInstallTime(), START_MS);
    EXPECT_EQ(stats.GetSessionStartTime(), START_MS);
    EXPECT_EQ(SavedText("original_install_version"), "1.1.3.2185");
    EXPECT_EQ(SavedText("current_install_version"), "1.1.3.2185");
    EXPECT_FALSE(stats.GetHasBeenUpdated());
}

// Follows one install through a plain restart, an update and another restart. The totals and the
// install time carry on, while the per-version counts go back to 0 with the new version.
TEST_F(UseStatsTest, RestartsOfOneVersionAndAfterAnUpdate) {
    Boot();
    WriteSaveData();

    AdvanceMs(60000);
    auto& second = Restart();
    EXPECT_EQ(second.GetNumberOfBoots(), 2);
    EXPECT_EQ(second.GetNumberOfBootsThisVersion(), 1);
    EXPECT_EQ(second.GetInstallTime(), START_MS);
    second.DoOnApplicationPause(false);
    EXPECT_EQ(second.GetNumberOfSessionsThisVersion(), 1);
    WriteSaveData();

    // Must change before the restart, because the version is compared with the saved one while
    // booting.
    SVCore::Application::SetApplicationVersion("1.2.0.2300");
    AdvanceMs(60000);
    auto& updated = Restart();
    EXPECT_EQ(updated.GetNumberOfBoots(), 3);
    EXPECT_EQ(updated.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(updated.GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(updated.GetNumberOfSessions(), 1);
    EXPECT_EQ(updated.GetInstallTime(), START_MS);
    EXPECT_EQ(SavedText("original_install_version"), "1.1.3.2185");
    EXPECT_EQ(SavedText("current_install_version"), "1.2.0.2300");
    EXPECT_TRUE(updated.GetHasBeenUpdated());
    WriteSaveData();

    auto& again = Restart();
    // The second boot of the new version is the first one counted for it. The install still reads
    // as updated, since the original version stays saved beside the current one.
    EXPECT_EQ(again.GetNumberOfBootsThisVersion(), 1);
    EXPECT_TRUE(again.GetHasBeenUpdated());
}

// The resume and the first boot were never written, so the restarted manager behaves like a fresh
// install: one boot and no session.
TEST_F(UseStatsTest, UnwrittenCountsAreLostOnRestart) {
    Boot().DoOnApplicationPause(false);
    auto& stats = Restart();
    EXPECT_EQ(stats.GetNumberOfBoots(), 1);
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
}

// The 800 ms are added to the saved total even though the session is too short for an event.
TEST_F(UseStatsTest, ShortSessionIsStoredButNotReported) {
    UseAnalytics();
    auto& stats = Boot();
    AdvanceMs(800);
    stats.DoOnApplicationPause(true);
    EXPECT_EQ(stats.GetLastSessionFinishedTimeStamp(), START_MS + 800);
    EXPECT_EQ(Core().GetLong("accumulative_session_time", -1), 800);
    EXPECT_TRUE(m_analytics->events.empty());
}

TEST_F(UseStatsTest, SessionLengthEventCarriesItsParameters) {
    struct Case {
        int64_t length;
        bool sent;
        bool adShowing;
    };
    // The first two rows fix the limit: 1000 ms sends nothing and 1001 ms does, so the length must
    // be greater than one second.
    for (Case c : {Case{1000, false, false}, Case{1001, true, false}, Case{45000, true, true}}) {
        SCOPED_TRACE(c.length);
        // Each row starts over with new modules, so the event count below belongs to that row
        // alone.
        SVCore::Kestrun::ResetInstance();
        UseAnalytics();
        UseAds();
        m_ads->adStarted = c.adShowing;
        auto& stats = Boot();
        // The clock moves only when the test advances it, so this is also the start time of the
        // session opened by Boot.
        const int64_t start = Now();
        AdvanceMs(c.length);
        stats.DoOnApplicationPause(true);
        ASSERT_EQ(m_analytics->events.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        const auto& sent = m_analytics->events[0];
        EXPECT_EQ(sent.name, "session_length");
        EXPECT_EQ(ParamNames(sent), (std::vector<std::string>{"start_time", "end_time", "session_length", "ad_showing"}));
        EXPECT_EQ(Param(sent, "start_time"), JsonValue(start));
        EXPECT_EQ(Param(sent, "end_time"), JsonValue(start + c.length));
        EXPECT_EQ(Param(sent, "session_length"), JsonValue(c.length));
        EXPECT_EQ(Param(sent, "ad_showing"), JsonValue(c.adShowing));
    }
}

TEST_F(UseStatsTest, WithoutAnalyticsOrAdsTheSessionIsStillClosed) {
    auto& stats = Boot();  // no analytics module, no ads module
    AdvanceMs(5000);
    stats.DoOnApplicationPause(true);
    EXPECT_EQ(Core().GetLong("accumulative_session_time", -1), 5000);

    // An analytics access without its router sends nothing either.
    SVCore::Kestrun::InitialiseAnalyticsKestrun(nullptr);
    stats.SendSessionLengthAnalytic();
}

// The sessions of 10000 and 20000 ms add up to 30000; the 300000 ms spent in the background are
// left out.
TEST_F(UseStatsTest, SessionsAccumulateAcrossRestarts) {
    auto& stats = Boot();
    AdvanceMs(10000);
    stats.DoOnApplicationPause(true);
    AdvanceMs(300000);  // in the background
    stats.DoOnApplicationPause(false);
    EXPECT_EQ(stats.GetNumberOfSessions(), 1);
    EXPECT_EQ(stats.GetTimeSinceSessionStartTime(), 0);
    AdvanceMs(20000);
    stats.DoOnApplicationPause(true);
    EXPECT_EQ(Core().GetLong("accumulative_session_time", -1), 30000);
    WriteSaveData();

    auto& next = Restart();
    AdvanceMs(2500);
    // The running session counts in the total, not in the saved value.
    EXPECT_EQ(next.GetAccumulativeSessionTime(), 32500);
    // Whole seconds only: 32500 ms give 32, not a rounded 33.
    EXPECT_EQ(next.GetAccumulativeSessionTimeSeconds(), 32);
    EXPECT_EQ(Core().GetLong("accumulative_session_time", -1), 30000);
    // The restart itself adds no session; the single one comes from the earlier resume.
    EXPECT_EQ(next.GetNumberOfSessions(), 1);
    EXPECT_EQ(next.GetTimeSinceSessionStartTime(), 2500);
}

// The new session starts at 7000 + 1000 = 8000 ms after the install. Time since the install
// includes the background second, unlike the session time.
TEST_F(UseStatsTest, ResumeCountsASessionAndRestartsTheClock) {
    auto& stats = Boot();
    AdvanceMs(7000);
    EXPECT_EQ(stats.GetTimeSinceSessionStartTime(), 7000);
    stats.DoOnApplicationPause(true);
    AdvanceMs(1000);
    stats.DoOnApplicationPause(false);
    EXPECT_EQ(stats.GetNumberOfSessions(), 1);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 1);
    EXPECT_EQ(stats.GetSessionStartTime(), START_MS + 8000);
    EXPECT_EQ(stats.GetTimeSinceSessionStartTime(), 0);
    EXPECT_EQ(stats.GetTimeSinceInstallTime(), 8000);
}

// The total is saved and goes on from 2 to 3 after the restart, while the count for this boot
// starts again and reads 1.
TEST_F(UseStatsTest, PlaysAreCountedAndAnnounced) {
    int announced = 0;
    SVCore::Events::CoreEvents::newPlayRecorded.Subscribe([&] { ++announced; });
    auto& stats = Boot();
    stats.RecordANewPlay();
    stats.RecordANewPlay();
    EXPECT_EQ(stats.GetTotalNumberOfPlays(), 2);
    EXPECT_EQ(stats.GetNumberOfPlaysThisBoot(), 2);
    EXPECT_EQ(announced, 2);
    WriteSaveData();

    auto& next = Restart();
    next.RecordANewPlay();
    EXPECT_EQ(next.GetTotalNumberOfPlays(), 3);
    EXPECT_EQ(next.GetNumberOfPlaysThisBoot(), 1);
}

TEST_F(UseStatsTest, DaysSinceInstall) {
    // Installed at 23:00 UTC.
    SetNow(START_MS + 11 * SVCore::Utils::TimeUtils::HOUR);
    auto& stats = Boot();
    const int64_t install = stats.GetInstallTime();
    EXPECT_EQ(stats.DateTimeSinceInstall(), SVCore::Utils::TimeUtils::GetDateTimeFromEpochTime(install));
    struct Case {
        int64_t later;
        int days;
        int calendarDays;
    };
    using SVCore::Utils::TimeUtils;
    // Two hours after 23:00 it is 01:00 on the next date: no full day, but one calendar day. One
    // millisecond short of two days gives one full day and two calendar days, since midnight has
    // been passed twice.
    for (Case c : {Case{0, 0, 0}, Case{2 * TimeUtils::HOUR, 0, 1}, Case{TimeUtils::DAY, 1, 1},
                   Case{2 * TimeUtils::DAY - 1, 1, 2}, Case{2 * TimeUtils::DAY + 2 * TimeUtils::HOUR, 2, 3}}) {
        SetNow(install + c.later);
        EXPECT_EQ(stats.NumberOfDaysSinceInstall(), c.days) << c.later;
        EXPECT_EQ(stats.NumberOfDaysSinceInstallIgnoringTime(), c.calendarDays) << c.later;
    }
}

TEST_F(UseStatsTest, InterstitialsWatchedAreReadFromSaveData) {
    auto& stats = Boot();
    EXPECT_EQ(stats.GetInterstitialsWatched(), 0);
    Core().SetInt("interstitials_watched", 4);
    EXPECT_EQ(stats.GetInterstitialsWatched(), 4);
}

// Pop-ups and screens are ranked separately, by sorting layer first, then by order, and on a tie
// by the later sibling. A child without a canvas of its own takes part only through the canvas on
// the root.
TEST_F(UseStatsTest, SessionLengthNamesTheTopmostVisiblePopUpAndScreen) {
    using P = std::pair<int, int>;
    const NamingCase cases[] = {
        {"pop-up over a screen", {{"StartScreen"}, {"PopUpSettings", true}}, "PopUpSettings", "StartScreen"},
        {"no children", {}, std::nullopt, std::nullopt},
        {"inactive children are never named",
         {{"GameScreen"}, {"PopUpA", true, true, P{0, 1}}, {"PopUpHidden", true, false, P{0, 9}},
          {"ScreenHidden", false, false, P{3, 0}}},
         "PopUpA", "GameScreen"},
        {"greater order on the same layer", {{"PopUpHigh", true, true, P{0, 5}}, {"PopUpLow", true, true, P{0, 3}}},
         "PopUpHigh", std::nullopt},
        {"equal order: the later sibling", {{"PopUpFirst", true, true, P{2, 4}}, {"PopUpSecond", true, true, P{2, 4}}},
         "PopUpSecond", std::nullopt},
        {"greater layer beats greater order",
         {{"PopUpTop", true, true, P{1, 0}}, {"PopUpBusy", true, true, P{0, 50}}, {"ScreenA", false, true, P{0, 2}},
          {"ScreenB", false, true, P{0, 1}}},
         "PopUpTop", "ScreenA"},
        {"without any canvas nothing counts", {{"StartScreen"}, {"PopUpSettings", true}}, std::nullopt, std::nullopt,
         false},
        {"only children with a canvas count",
         {{"StartScreen", false, true, P{0, 0}}, {"PopUpLoose", true}, {"PopUpOwn", true, true, P{0, 0}}},
         "PopUpOwn", "StartScreen", false},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.label);
        SVCore::Kestrun::ResetInstance();
        UseAnalytics();
        auto& stats = Boot();
        auto* root = Engine::GameObject::Create("CoreCanvas");
        if (c.rootCanvas) root->AddComponent<Engine::Canvas>();
        // Children are created in row order, which becomes their sibling order and decides ties.
        for (const Child& child : c.children) {
            auto* go = Engine::GameObject::Create(child.name, root->GetTransform());
            if (child.popUp) go->AddComponent<TestPopUp>();
            if (child.canvas) {
                auto* canvas = go->AddComponent<Engine::Canvas>();
                canvas->SetSortingLayerValue(child.canvas->first);
                canvas->SetSortingOrder(child.canvas->second);
            }
            // A grandchild with a canvas of its own never makes its parent count.
            Engine::GameObject::Create("Content", go->GetTransform())->AddComponent<Engine::Canvas>();
            go->SetActive(child.active);
        }
        UseStatsManager::SetCanvasSource([root] { return root->GetTransform(); });

        AdvanceMs(2000);
        stats.DoOnApplicationPause(true);
        ASSERT_EQ(m_analytics->events.size(), 1u);
        const auto& sent = m_analytics->events[0];
        // The first four parameters are sent each time. A pop-up name, if there is one, comes
        // before the screen name.
        std::vector<std::string> names{"start_time", "end_time", "session_length", "ad_showing"};
        if (c.popUpName) names.push_back("pop_up_name");
        if (c.screenName) names.push_back("screen_name");
        EXPECT_EQ(ParamNames(sent), names);
        if (c.popUpName) {
            EXPECT_EQ(Param(sent, "pop_up_name"), JsonValue(*c.popUpName));
        }
        if (c.screenName) {
            EXPECT_EQ(Param(sent, "screen_name"), JsonValue(*c.screenName));
        }

        Engine::DestroyImmediate(root);
        // The source is static and its lambda holds the pointer to the root destroyed just above,
        // so it has to be cleared before anything asks for the canvas again.
        UseStatsManager::SetCanvasSource(nullptr);
    }
}

TEST_F(UseStatsTest, NoCanvasSourceMeansNoNames) {
    UseAnalytics();
    auto& stats = Boot();
    AdvanceMs(1500);
    stats.SendSessionLengthAnalytic();
    ASSERT_EQ(m_analytics->events.size(), 1u);
    EXPECT_EQ(m_analytics->events[0].params.size(), 4u);
    // A source that answers none is the same.
    UseStatsManager::SetCanvasSource([] { return static_cast<Engine::Transform*>(nullptr); });
    // Sending the event directly does not close the session, so a second call with the clock
    // unmoved still passes the length limit.
    stats.SendSessionLengthAnalytic();
    EXPECT_EQ(m_analytics->events[1].params.size(), 4u);
}

// A count at the 32-bit maximum stays there, since adding one would overflow. A negative stored
// count is taken as 0 before it is raised, so -5 becomes 1 and not -4.
TEST_F(UseStatsTest, CountsStopAtTheirLargestValueAndNegativeStoredCountsReadZero) {
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* label;
        int32_t stored;
        int32_t afterRaise;  // after one more boot, session and play
    } cases[] = {
        {"largest", MAX, MAX},
        {"one below the largest", MAX - 1, MAX},
        {"negative", -5, 1},
        {"smallest", std::numeric_limits<int32_t>::min(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Provides a running core to write the counts into. They are set after this boot, so its
        // own raise of the boot counts is overwritten.
        Restart();
        const char* keys[] = {"stats_boot_count", "stats_boot_count_this_version", "stats_session_count",
                              "stats_session_count_this_version", "total_number_of_plays"};
        for (const char* key : keys) Core().SetInt(key, c.stored);
        WriteSaveData();

        auto& stats = Restart();  // raises both boot counts on a version already seen
        stats.DoOnApplicationPause(false);
        stats.RecordANewPlay();
        EXPECT_EQ(stats.GetNumberOfBoots(), c.afterRaise);
        EXPECT_EQ(stats.GetNumberOfBootsThisVersion(), c.afterRaise);
        EXPECT_EQ(stats.GetNumberOfSessions(), c.afterRaise);
        EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), c.afterRaise);
        EXPECT_EQ(stats.GetTotalNumberOfPlays(), c.afterRaise);
    }
}

// Only reads, with no raise after the values are planted, so the zero must come from the getters
// themselves.
TEST_F(UseStatsTest, ANegativeStoredCountReadsZeroBeforeItIsRaised) {
    Boot();
    Core().SetInt("stats_session_count", -7);
    Core().SetInt("total_number_of_plays", -1);
    EXPECT_EQ(m_useStats->GetNumberOfSessions(), 0);
    EXPECT_EQ(m_useStats->GetTotalNumberOfPlays(), 0);
}
