/*
 * Checks the counters and times kept about the use of the application: boots, sessions, plays,
 * time played and days since install. The tests boot the services at a fixed clock, move the clock
 * by hand, and call DoOnApplicationPause() with true to end a session and false to begin one.
 * Values live in the save data and survive Restart() when WriteSaveData() was called before it.
 * The session-length event is examined through a recording analytics module, and the ads module
 * supplies one of its parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/device/application.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/stats/use_stats_manager.h"
#include "core/utils/json_value.h"
#include "core/utils/time_utils.h"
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
    // Returns a reference, so a missing name needs an object that outlives the call. The static
    // value serves for that, and the recorded failure still marks the test as failed.
    static const JsonValue& Param(const RecordingAnalytics::Sent& sent, const std::string& name) {
        for (const auto& p : sent.params)
            if (p.name == name) return p.value;
        static const JsonValue none;
        ADD_FAILURE() << "no parameter " << name;
        return none;
    }
};

}  // namespace

TEST_F(UseStatsTest, FreshInstallCountsOneBootAndNoSession) {
    auto& stats = Boot();
    EXPECT_EQ(stats.GetNumberOfBoots(), 1);
    // The per-version count starts at 0 on the first boot of a version while the total starts at
    // 1, so on a fresh install the two differ by one.
    EXPECT_EQ(stats.GetNumberOfBootsThisVersion(), 0);
    // Booting opens a session clock but does not count a session; the count rises on a resume, as
    // the next test shows.
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(stats.GetInstallTime(), START_MS);
    EXPECT_EQ(stats.GetSessionStartTime(), START_MS);
    EXPECT_EQ(SavedText("original_install_version"), "1.1.3.2185");
    EXPECT_EQ(SavedText("current_install_version"), "1.1.3.2185");
    EXPECT_FALSE(stats.GetHasBeenUpdated());
}

TEST_F(UseStatsTest, RestartsOfOneVersionAndAfterAnUpdate) {
    Boot();
    // Without this the restart would begin from nothing and report one boot again.
    WriteSaveData();

    AdvanceMs(60000);
    auto& second = Restart();
    EXPECT_EQ(second.GetNumberOfBoots(), 2);
    EXPECT_EQ(second.GetNumberOfBootsThisVersion(), 1);
    EXPECT_EQ(second.GetInstallTime(), START_MS);
    // A resume with no pause before it still counts as a session.
    second.DoOnApplicationPause(false);
    EXPECT_EQ(second.GetNumberOfSessionsThisVersion(), 1);
    WriteSaveData();

    SVCore::Application::SetApplicationVersion("1.2.0.2300");
    AdvanceMs(60000);
    auto& updated = Restart();
    EXPECT_EQ(updated.GetNumberOfBoots(), 3);
    // The new version clears the per-version counts. The totals run on: three boots, and the one
    // session from the earlier version.
    EXPECT_EQ(updated.GetNumberOfBootsThisVersion(), 0);
    EXPECT_EQ(updated.GetNumberOfSessionsThisVersion(), 0);
    EXPECT_EQ(updated.GetNumberOfSessions(), 1);
    EXPECT_EQ(updated.GetInstallTime(), START_MS);
    EXPECT_EQ(SavedText("original_install_version"), "1.1.3.2185");
    EXPECT_EQ(SavedText("current_install_version"), "1.2.0.2300");
    EXPECT_TRUE(updated.GetHasBeenUpdated());
    WriteSaveData();

    auto& again = Restart();
    EXPECT_EQ(again.GetNumberOfBootsThisVersion(), 1);
    // Restarting the same new version keeps the updated state, because the original version stored
    // at install is still the older one.
    EXPECT_TRUE(again.GetHasBeenUpdated());
}

TEST_F(UseStatsTest, UnwrittenCountsAreLostOnRestart) {
    Boot().DoOnApplicationPause(false);
    auto& stats = Restart();
    // The restarted services look freshly installed: 1 boot rather than 2, and the resumed session
    // is gone.
    EXPECT_EQ(stats.GetNumberOfBoots(), 1);
    EXPECT_EQ(stats.GetNumberOfSessions(), 0);
}

TEST_F(UseStatsTest, ShortSessionIsStoredButNotReported) {
    UseAnalytics();
    auto& stats = Boot();
    AdvanceMs(800);
    stats.DoOnApplicationPause(true);
    EXPECT_EQ(stats.GetLastSessionFinishedTimeStamp(), START_MS + 800);
    // The default of -1 tells a missing key from a stored 0. The 800 ms are added to the total
    // although no event is sent.
    EXPECT_EQ(Core().GetLong("accumulative_session_time", -1), 800);
    EXPECT_TRUE(m_analytics->events.empty());
}

TEST_F(UseStatsTest, SessionLengthEventCarriesItsParameters) {
    struct Case {
        int64_t length;
        bool sent;
        bool adShowing;
    };
    // The first two cases mark the limit: 1000 ms is not reported and 1001 ms is. The third also
    // checks that a running ad is passed on.
    for (Case c : {Case{1000, false, false}, Case{1001, true, false}, Case{45000, true, true}}) {
        SCOPED_TRACE(c.length);
        // Drops the modules of the previous case, so each case installs its own analytics and ads
        // before it boots.
        SVCore::Kestrun::ResetInstance();
        UseAnalytics();
        UseAds();
        m_ads->adStarted = c.adShowing;
        auto& stats = Boot();
        // Read from the clock instead of using START_MS, since the earlier cases have already
        // moved time forward.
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
    // Called directly, and the check is simply that it returns without an analytics router.
    stats.SendSessionLengthAnalytic();
}

TEST_F(UseStatsTest, SessionsAccumulateAcrossRestarts) {
    auto& stats = Boot();
    AdvanceMs(10000);
    stats.DoOnApplicationPause(true);
    // Five minutes in the background must not count: the total below is 10000 + 20000 = 30000 ms.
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
    // Whole seconds, with the rest cut off: 30000 + 2500 = 32500 ms gives 32.
    EXPECT_EQ(next.GetAccumulativeSessionTimeSeconds(), 32);
    EXPECT_EQ(Core().GetLong("accumulative_session_time", -1), 30000);
    // Still the one resume from before the restart, since the boot itself adds no session.
    EXPECT_EQ(next.GetNumberOfSessions(), 1);
    EXPECT_EQ(next.GetTimeSinceSessionStartTime(), 2500);
}

TEST_F(UseStatsTest, ResumeCountsASessionAndRestartsTheClock) {
    auto& stats = Boot();
    AdvanceMs(7000);
    EXPECT_EQ(stats.GetTimeSinceSessionStartTime(), 7000);
    stats.DoOnApplicationPause(true);
    AdvanceMs(1000);
    stats.DoOnApplicationPause(false);
    EXPECT_EQ(stats.GetNumberOfSessions(), 1);
    EXPECT_EQ(stats.GetNumberOfSessionsThisVersion(), 1);
    // 7000 ms of play and 1000 ms of pause put the new session's start at START_MS + 8000. The
    // time since install includes the pause, unlike the session time.
    EXPECT_EQ(stats.GetSessionStartTime(), START_MS + 8000);
    EXPECT_EQ(stats.GetTimeSinceSessionStartTime(), 0);
    EXPECT_EQ(stats.GetTimeSinceInstallTime(), 8000);
}

TEST_F(UseStatsTest, PlaysAreCountedAndAnnounced) {
    int announced = 0;
    // Subscribed before the boot, and it must hear one announcement for each recorded play.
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
    // The total continues from the saved 2, while the count for this boot starts again.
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
    // Full days need 24 hours, calendar days only a midnight. Two hours after 23:00 it is 01:00,
    // so 0 full days but 1 calendar day. One millisecond short of two days gives 1 and 2.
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
    // Written behind the manager's back after the boot; the getter must see it at once, so it may
    // not keep a copy of its own.
    Core().SetInt("interstitials_watched", 4);
    EXPECT_EQ(stats.GetInterstitialsWatched(), 4);
}
