// The outside services' stand-ins: every call is recorded and appended to the
// call log under the data root (escaped, never holding the attribution key);
// the social service's initialisation can be held back and released; scripted
// failures throw from the reporting calls; a reset forgets it all. The
// platform's usage analytics start a run with nothing tracked and record every set.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reset_hooks.h"
#include "platform/services/attribution_service.h"
#include "platform/services/game_stats_service.h"
#include "platform/services/service_call_log.h"
#include "platform/services/social_service.h"
#include "platform/services/usage_analytics.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::AttributionService;
using Platform::GameStatsService;
using Platform::SocialService;

class OutsideServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is set before the hooks run, so anything they touch under it lies in the test's
        // own directory. TearDown keeps the same protection by running the hooks first and giving
        // up the root afterwards.
        Platform::DataRoot::SetRoot(m_dir.Path());
        Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
    }
    void TearDown() override {
        Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
        Platform::DataRoot::Reset();
    }
    // Gives the log as lines, or an empty list when there is no file. A line counts only once its
    // line break is read: "a\nb" would give just "a", so the comparisons also check that each
    // entry is terminated.
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        const auto text = Platform::FileSystem::ReadTextFile(Platform::ServiceCallLog::Path());
        if (!text) return lines;
        std::string line;
        for (char c : *text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        return lines;
    }
    // gtest builds a new fixture for each test, so each gets its own directory and an empty log.
    TestSupport::TempDir m_dir{"heist-services"};
};

// Calls to the three services are interleaved on purpose: separate logs, or one sorted by service,
// could not give this order.
TEST_F(OutsideServicesTest, EveryServiceAppendsItsCallsToOneLogInCallOrder) {
    AttributionService& attribution = AttributionService::GetInstance("SECRETKEY0123456789ABCDEFGHIJKLM");
    attribution.Connect();
    GameStatsService::Initialize();
    SocialService::Init({});
    // The price appears in the log with six decimals, 0.99 as "0.990000", and the quantity 1 as
    // "x1".
    attribution.Transaction("gems", "USD", 1, 0.99, "T-1");
    GameStatsService::NewProgressionEvent(GameStatsService::ProgressionStatus::Fail, "Level_3", "Stage_2",
                                          "Level_Progress");
    // The line break must be written as a backslash and an "n"; written raw, it would split this
    // entry and LogLines would return eight lines for seven calls.
    SocialService::LogAppEvent("line\nbreak");
    const std::vector<std::string> expected{"attribution: GetInstance (started)",
                                            "attribution: Connect",
                                            "game-analytics: Initialize",
                                            "social: Init",
                                            "attribution: Transaction gems USD x1 at 0.990000 id T-1",
                                            "game-analytics: NewProgressionEvent Fail Level_3 Stage_2 Level_Progress",
                                            "social: LogAppEvent line\\nbreak"};
    EXPECT_EQ(LogLines(), expected);
    // Searches the raw text for just the beginning of the key, so a shortened key in the log would
    // be found too. The key itself stays readable through ApiKey.
    const auto text = Platform::FileSystem::ReadTextFile(Platform::ServiceCallLog::Path());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("SECRETKEY"), std::string::npos) << "the key stays out of the log";
    EXPECT_EQ(AttributionService::ApiKey(), "SECRETKEY0123456789ABCDEFGHIJKLM");
}

TEST_F(OutsideServicesTest, TheLogIsAppendedAcrossResets) {
    GameStatsService::Initialize();
    // The reset clears what the service remembers, so the count is 1 and not 2 afterwards, but it
    // leaves the log file alone, which holds both calls.
    Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
    GameStatsService::Initialize();
    EXPECT_EQ(GameStatsService::InitializeCount(), 1);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"game-analytics: Initialize", "game-analytics: Initialize"}));
}

TEST_F(OutsideServicesTest, HeldSocialInitialisationCompletesWhenReleased) {
    SocialService::HoldInit(true);
    std::vector<std::string> seen;
    // The callback asks for the state at the moment it runs: "first ready" shows that the service
    // counts as initialised before its completions are called.
    SocialService::Init([&] { seen.push_back(SocialService::IsInitialized() ? "first ready" : "first early"); });
    SocialService::Init([&] { seen.push_back("second"); });
    EXPECT_FALSE(SocialService::IsInitialized());
    EXPECT_TRUE(seen.empty());
    // Returns how many held completions it ran, here both, in the order of the Init calls.
    EXPECT_EQ(SocialService::CompleteInit(), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"first ready", "second"}));
    EXPECT_EQ(SocialService::CompleteInit(), 0) << "each completion runs once";
    // Counts the calls to Init, not the completions, so the second CompleteInit does not change
    // it.
    EXPECT_EQ(SocialService::InitCount(), 2);
}

TEST_F(OutsideServicesTest, ScriptedFailuresThrowFromTheReportingCallsAndRecordNothing) {
    AttributionService::FailCalls("attribution down");
    GameStatsService::FailCalls("stats down");
    SocialService::FailCalls("social down");
    // No hold is set, so this takes effect at once, and the scripted failure must not stop it.
    SocialService::Init({});
    EXPECT_THROW(AttributionService::GetInstance("K").Transaction("p", "USD", 1, 1.0, "t"), std::runtime_error);
    EXPECT_THROW(GameStatsService::NewProgressionEvent(GameStatsService::ProgressionStatus::Start, "a", "b", "c", 1),
                 std::runtime_error);
    EXPECT_THROW(SocialService::LogAppEvent("e"), std::runtime_error);
    // A call that throws must leave no trace in the lists of recorded calls, or a test could
    // mistake a failed report for a delivered one.
    EXPECT_TRUE(AttributionService::Purchases().empty());
    EXPECT_TRUE(GameStatsService::Progressions().empty());
    EXPECT_TRUE(SocialService::AppEvents().empty());
    EXPECT_TRUE(SocialService::IsInitialized()) << "starting the service is not a reporting call";

    // Ends the attribution script, after which the same transaction that threw above goes through.
    AttributionService::FailCalls("");
    EXPECT_NO_THROW(AttributionService::GetInstance("K").Transaction("p", "USD", 1, 1.0, "t"));
}

TEST_F(OutsideServicesTest, AResetForgetsCallsScriptsAndHeldCompletions) {
    SocialService::HoldInit(true);
    bool ran = false;
    // The callback refers to a local variable, so a completion surviving the reset could later run
    // after that variable is gone. The reset has to drop it without running it, hence 0
    // completions and ran still false.
    SocialService::Init([&] { ran = true; });
    AttributionService::GetInstance("K");
    GameStatsService::FailCalls("down");
    Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
    EXPECT_EQ(SocialService::CompleteInit(), 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(AttributionService::Calls().empty());
    // After a reset the key is absent, which is a different answer from an empty key.
    EXPECT_EQ(AttributionService::ApiKey(), std::nullopt);
    EXPECT_NO_THROW(GameStatsService::NewProgressionEvent(GameStatsService::ProgressionStatus::Start, "a", "b", "c"));
}

using Platform::UsageAnalytics;
using Change = UsageAnalytics::Change;
using Switch = UsageAnalytics::Switch;

TEST_F(OutsideServicesTest, UsageAnalyticsARunStartsWithNothingTrackedAndRecordsEverySet) {
    EXPECT_TRUE(UsageAnalytics::NothingTracked());
    // This switch works the other way round from the rest: on is the state in which nothing is
    // tracked, so turning it off below is what allows tracking.
    EXPECT_TRUE(UsageAnalytics::IsLimitUserTracking());
    UsageAnalytics::SetEnabled(true);
    UsageAnalytics::SetDeviceStatisticsEnabled(true);
    UsageAnalytics::SetLimitUserTracking(false);
    UsageAnalytics::SetPerformanceReportingEnabled(true);
    UsageAnalytics::SetEnabled(true);  // a set that changes nothing is recorded too
    EXPECT_FALSE(UsageAnalytics::NothingTracked());
    // The list keeps call order and repeats: five sets give five entries, the first and last of
    // them equal.
    EXPECT_EQ(UsageAnalytics::Changes(),
              (std::vector<Change>{{Switch::UsageAnalytics, true},
                                   {Switch::DeviceStatistics, true},
                                   {Switch::LimitUserTracking, false},
                                   {Switch::PerformanceReporting, true},
                                   {Switch::UsageAnalytics, true}}));
    const auto log = Platform::FileSystem::ReadTextFile(Platform::ServiceCallLog::Path());
    ASSERT_TRUE(log.has_value());
    // The log names the switch and its new state in words, with false written as "off".
    EXPECT_NE(log->find("usage-analytics: LimitUserTracking off"), std::string::npos) << *log;
}

TEST_F(OutsideServicesTest, UsageAnalyticsAScriptedFailureThrowsAndChangesNothingUntilCleared) {
    UsageAnalytics::FailCalls("switch refused");
    EXPECT_THROW(UsageAnalytics::SetEnabled(true), std::runtime_error);
    // Both directions are tried, turning a switch on and turning the limit off, since each would
    // end the state in which nothing is tracked. The checks below show that the throw comes
    // without a change of state or a new entry.
    EXPECT_THROW(UsageAnalytics::SetLimitUserTracking(false), std::runtime_error);
    EXPECT_TRUE(UsageAnalytics::NothingTracked());
    EXPECT_TRUE(UsageAnalytics::Changes().empty());
    UsageAnalytics::FailCalls("");
    // Once the script is cleared, the same call that threw above takes effect.
    UsageAnalytics::SetEnabled(true);
    EXPECT_TRUE(UsageAnalytics::IsEnabled());
}

TEST_F(OutsideServicesTest, UsageAnalyticsANewRunTracksNothingAgainAndKeepsTheDevicesFailureScript) {
    UsageAnalytics::SetEnabled(true);
    UsageAnalytics::SetLimitUserTracking(false);
    UsageAnalytics::FailCalls("still failing");
    // The Services scope begins a new run: the switches and the list of changes go back to their
    // start, but the failure script stays and the next set still throws. The fixture uses the
    // Device scope instead, which must clear such scripts so that they do not reach the next test.
    Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Services);
    EXPECT_TRUE(UsageAnalytics::NothingTracked());
    EXPECT_TRUE(UsageAnalytics::Changes().empty());
    EXPECT_THROW(UsageAnalytics::SetEnabled(true), std::runtime_error);
}

}  // namespace
