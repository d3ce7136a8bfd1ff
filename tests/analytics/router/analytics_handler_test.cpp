// The named-event router: its providers and their order, sampling at start
// and on the first settings update only, the sending switch, value cleaning,
// the strict parameter array, isolation of a throwing provider, the
// recording switch, and a new set of providers for a new player.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/router/analytics_handler.h"
#include "engine/log.h"
#include "platform/services/attribution_service.h"
#include "platform/services/game_stats_service.h"
#include "platform/services/social_service.h"
#include "platform/storage/key_value_store.h"
#include "settings/manager/game_settings_events.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

using AnalyticsTest::RecordingProvider;
using SVAnalytics::AnalyticsHandler;
using SVCore::Utils::JsonValue;
using SVGameSettings::GameSettings::GameSettingsEvents;

// Drives the event router and checks what arrives at its providers. A test either calls Start,
// which puts a recording provider behind the three adapters, or registers a recorder on a router
// that was not initialised, where only the forwarding matters. It then makes calls on the router
// and compares the text lines the recorder has written. The derived parameterised classes run
// tables of sampling rules and of sending calls through the same fixture. Value cleaning is a
// static function and is tested without a router.
class RouterTest : public AnalyticsTest::AnalyticsServiceTest {
protected:
    // A started router with a recording provider named `name` after the three adapters.
    void Start(const std::string& name = "Pellor", std::optional<std::string> userId = std::nullopt) {
        // Initialize comes first, so the adapters hold indices 0 to 2, which the tests use
        // directly, and the recorder gets index 3. It also means that the sampling done inside
        // Initialize has not seen the recorder.
        m_router.Initialize(userId);
        m_router.RegisterProvider(std::make_unique<RecordingProvider>(name, m_lines));
    }
    std::vector<std::string> Lines() const { return *m_lines; }

    // Shared with the recorder, because the router owns the recorder and drops it on a player
    // change; the lines must outlive it to be compared afterwards.
    RecordingProvider::Lines m_lines = std::make_shared<std::vector<std::string>>();
    AnalyticsHandler m_router;
};

TEST_F(RouterTest, InitializeRegistersTheThreeAdaptersInOrderAndStartsTheirServices) {
    m_router.Initialize(std::nullopt);
    EXPECT_EQ(m_router.ProviderNames(), (std::vector<std::string>{"Tenjin", "GA", "Facebook"}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(m_router.GetProvider(i)->GetUserId(), std::nullopt) << i;
    // The order counts here: the instance is obtained before the connection is made, and neither
    // call may be repeated.
    EXPECT_EQ(Platform::AttributionService::Calls(), (std::vector<std::string>{"GetInstance", "Connect"}));
    EXPECT_EQ(Platform::GameStatsService::InitializeCount(), 1);
    EXPECT_EQ(Platform::SocialService::InitCount(), 1);
    EXPECT_EQ(Platform::SocialService::ActivateAppCount(), 1) << "the social service's completion";
    // The fallback of -1 tells a missing entry from a stored one, so reading 1 proves that
    // Initialize wrote the default itself.
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(AnalyticsHandler::PREF_RECORDANALYTICS, -1), 1);
}

TEST_F(RouterTest, ChangePlayerIdFlushesAndMakesEveryProviderAnew) {
    Start("Pellor", "p1");
    EXPECT_EQ(m_router.GetProvider(0)->GetUserId(), "p1");
    // The recorder is not registered again after this call. The name list below therefore shrinks
    // back to the three adapters, and the flush is the last line the recorder could write.
    m_router.ChangePlayerID("p2");
    EXPECT_EQ(Lines().back(), "FlushSession") << "the old providers are flushed first";
    EXPECT_EQ(m_router.ProviderNames(), (std::vector<std::string>{"Tenjin", "GA", "Facebook"}));
    EXPECT_EQ(m_router.GetProvider(2)->GetUserId(), "p2");
    EXPECT_EQ(Platform::GameStatsService::InitializeCount(), 2);
    EXPECT_EQ(Platform::SocialService::InitCount(), 2);
    // Each start makes two calls, GetInstance and Connect, so two starts give 2 x 2 = 4.
    EXPECT_EQ(Platform::AttributionService::Calls().size(), 4u);
}

TEST_F(RouterTest, TheRecordingSwitchKeepsItsStoredValue) {
    // Stored before Initialize runs, as an earlier session would have left it. The default of 1
    // may only fill a missing entry; overwriting the 0 would turn recording back on.
    Platform::KeyValueStore::Default().SetInt(AnalyticsHandler::PREF_RECORDANALYTICS, 0);
    m_router.Initialize(std::nullopt);
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(AnalyticsHandler::PREF_RECORDANALYTICS, -1), 0);
}

// ---- sampling ----

struct SamplingCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* name;
    // The rules are applied in this order, which matters when two of them set the same kind of
    // list for one provider.
    std::vector<std::shared_ptr<SVGameSettings::GameSettings::AnalyticsSamplingSettings::List>> rules;
    std::vector<std::string> passing;  // of the events "x", "y", "z" for the provider "Pellor"
};

class SamplingTest : public RouterTest, public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(SamplingTest, RulesDecideWhichEventsTheProviderSends) {
    SetRules(GetParam().rules);
    Start("Pellor");
    // Without this second call the recorder would have no lists, and the rows that expect a
    // blocked event would fail.
    m_router.SetSampling();  // the recording provider came after Initialize's sampling
    for (const char* event : {"x", "y", "z"}) m_router.SendEvent(event);
    std::vector<std::string> expected;
    for (const auto& e : GetParam().passing) expected.push_back("LogEvent " + e);
    std::vector<std::string> sent;
    // Finding the text at position 0 is a prefix test. It keeps the named events and drops other
    // lines, so a row depends on nothing but the sampling.
    for (const auto& line : Lines())
        if (line.rfind("LogEvent", 0) == 0) sent.push_back(line);
    EXPECT_EQ(sent, expected);
    // Other providers are never touched by rules naming "Pellor".
    for (std::size_t i = 0; i < 3; ++i) {
        // A provider with no list differs from one with an empty list, so the test asks whether a
        // list exists at all.
        EXPECT_FALSE(m_router.GetProvider(i)->GetWhiteList().has_value());
        EXPECT_FALSE(m_router.GetProvider(i)->GetBlackList().has_value());
    }
}

using Strings = std::vector<std::string>;
using AnalyticsTest::Rule;

// An event passes when it is on the white list, if there is one, and not on the black list. White
// {x, y} with black {y} leaves x; white {x} with black {x} leaves nothing, since y and z fail the
// first test and x the second. A later white list replaces an earlier one: {x} then {y} passes y
// alone, not both. Rules without events or without providers set no list, so everything passes.
INSTANTIATE_TEST_SUITE_P(
    Rules, SamplingTest,
    ::testing::Values(
        SamplingCase{"NoRules", {}, {"x", "y", "z"}},
        SamplingCase{"WhiteList", {Rule(true, Strings{"Pellor"}, Strings{"x"})}, {"x"}},
        SamplingCase{"BlackList", {Rule(false, Strings{"Pellor"}, Strings{"x"})}, {"y", "z"}},
        SamplingCase{"WhiteAndBlackOfOneEventBlockEverything",
                     {Rule(true, Strings{"Pellor"}, Strings{"x"}),
                      Rule(false, Strings{"Pellor"}, Strings{"x"})},
                     {}},
        SamplingCase{"BothListsApply",
                     {Rule(true, Strings{"Pellor"}, Strings{"x", "y"}),
                      Rule(false, Strings{"Pellor"}, Strings{"y"})},
                     {"x"}},
        SamplingCase{"LastWhiteListWins",
                     {Rule(true, Strings{"Pellor"}, Strings{"x"}),
                      Rule(true, Strings{"Pellor"}, Strings{"y"})},
                     {"y"}},
        SamplingCase{"EmptyEventsIgnored",
                     {Rule(true, Strings{"Pellor"}, Strings{}),
                      Rule(true, Strings{"Pellor"}, std::nullopt)},
                     {"x", "y", "z"}},
        SamplingCase{"MissingOrEmptyProvidersIgnored",
                     {Rule(true, std::nullopt, Strings{"x"}),
                      Rule(true, Strings{}, Strings{"x"})},
                     {"x", "y", "z"}},
        SamplingCase{"ProviderNamesMatchExactly",
                     {Rule(true, Strings{"pellor", "Pellor "}, Strings{"x"})},
                     {"x", "y", "z"}},
        SamplingCase{"EventNamesMatchExactly", {Rule(false, Strings{"Pellor"}, Strings{"X"})},
                     {"x", "y", "z"}}),
    [](const ::testing::TestParamInfo<SamplingCase>& info) { return std::string(info.param.name); });

TEST_F(RouterTest, SamplingIsAppliedOnTheFirstSettingsUpdateOnly) {
    m_router.Initialize(std::nullopt);
    // The router keeps ownership. The pointer serves for both updates, which shows the lists being
    // set on the existing provider; after the next Initialize the provider is fetched again.
    SVAnalytics::Provider* social = m_router.GetProvider(2);
    EXPECT_TRUE(social->CanSendEvent("y"));

    SetRules({Rule(true, Strings{"Facebook"}, Strings{"x"})});
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_TRUE(social->CanSendEvent("x"));
    EXPECT_FALSE(social->CanSendEvent("y"));

    // The opposite of the rule before it: if it were applied, x would be blocked. The unchanged
    // results below show that the router no longer reacts.
    SetRules({Rule(false, Strings{"Facebook"}, Strings{"x"})});
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_TRUE(social->CanSendEvent("x")) << "a second update does not re-apply the lists";
    EXPECT_FALSE(social->CanSendEvent("y"));

    // The next Initialize takes the document as it is then.
    m_router.Initialize(std::nullopt);
    // Now the black list {x} is in force and the white list {x} is gone, so the two answers are
    // the reverse of those above.
    EXPECT_FALSE(m_router.GetProvider(2)->CanSendEvent("x"));
    EXPECT_TRUE(m_router.GetProvider(2)->CanSendEvent("y"));
}

TEST_F(RouterTest, InitializeTwiceBeforeAnUpdateListensOnce) {
    m_router.Initialize(std::nullopt);
    m_router.Initialize(std::nullopt);
    int updates = 0;
    // An independent listener that proves both updates were really sent. Without it, the last
    // check could pass merely because the second event never went out.
    GameSettingsEvents::GameSettingsUpdated().Subscribe([&] { ++updates; });
    SetRules({Rule(true, Strings{"Facebook"}, Strings{"x"})});
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // A listener left over from the doubled Initialize would take this document on the second
    // update, and then y would pass instead of x.
    SetRules({Rule(true, Strings{"Facebook"}, Strings{"y"})});
    GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(m_router.GetProvider(2)->CanSendEvent("x")) << "only the first update after start is applied";
}

// ---- the sending switch ----

struct SwitchCase {
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*call)(AnalyticsHandler&);
    const char* line;  // what the recording provider sees
    bool passesWhenDisabled;
};

class SendingSwitchTest : public RouterTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SendingSwitchTest, DisabledEventsReachNoProvider) {
    const SwitchCase& c = GetParam();
    m_router.RegisterProvider(std::make_unique<RecordingProvider>("Pellor", m_lines));
    // The switch is static and so shared by all routers in the process. The test turns it on again
    // below, and the checks in between are EXPECTs, which do not leave the test early.
    AnalyticsHandler::EnableEvents(false);
    c.call(m_router);
    EXPECT_EQ(Lines(), c.passesWhenDisabled ? Strings{c.line} : Strings{});
    AnalyticsHandler::EnableEvents(true);
    // Calls that pass while disabled have already written their line, so the record is emptied
    // before the enabled half.
    m_lines->clear();
    c.call(m_router);
    EXPECT_EQ(Lines(), Strings{c.line}) << "enabled, every call passes";
}

// Six calls are held back while sending is off: named, ad, progression, error, timed start and
// purchase. Stopping a timed event, starting or flushing a session and setting the user id still
// pass, so a timed event begun earlier can be closed.
INSTANTIATE_TEST_SUITE_P(
    Calls, SendingSwitchTest,
    ::testing::Values(
        SwitchCase{"Named", [](AnalyticsHandler& r) { r.SendEvent("e"); }, "LogEvent e", false},
        SwitchCase{"Ad", [](AnalyticsHandler& r) { r.SendAdEvent("e"); }, "AdEvent e", false},
        SwitchCase{"Progression",
                   [](AnalyticsHandler& r) {
                       // The recorder's line holds the three integers but not the phase or the
                       // state.
                       r.SendProgressionEvent(1, 2, AnalyticsHandler::ProgressPhase::LEVEL_PROGRESS,
                                              AnalyticsHandler::ProgressState::START, -1);
                   },
                   "Progression 1 2 -1", false},
        SwitchCase{"Error", [](AnalyticsHandler& r) { r.LogErrorEvent("e", "d"); }, "ErrorEvent e", false},
        SwitchCase{"TimedStart", [](AnalyticsHandler& r) { r.StartTimeEvent("e", nullptr); }, "StartTimedEvent e",
                   false},
        SwitchCase{"Purchase", [](AnalyticsHandler& r) { r.SendProductPurchased(1.0, "USD", "p", "t", "r"); },
                   "ProductPurchased p", false},
        SwitchCase{"TimedStop", [](AnalyticsHandler& r) { r.StopTimedEvent("e", nullptr); }, "StopTimedEvent e",
                   true},
        SwitchCase{"SessionStart", [](AnalyticsHandler& r) { r.StartSession(); }, "StartSession", true},
        SwitchCase{"Flush", [](AnalyticsHandler& r) { r.FlushSession(); }, "FlushSession", true},
        SwitchCase{"UserId", [](AnalyticsHandler& r) { r.SetUserId("u"); }, "SetUserId u", true}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(RouterTest, PauseFlushesAndResumeDoesNothing) {
    m_router.RegisterProvider(std::make_unique<RecordingProvider>("Pellor", m_lines));
    m_router.DoOnApplicationPause(true);
    m_router.DoOnApplicationPause(false);
    m_router.DoOnApplicationQuit();
    // One flush comes from the pause and one from the quit; the resume between them adds no line.
    EXPECT_EQ(Lines(), (Strings{"FlushSession", "FlushSession"}));
}

// ---- parameters ----

struct FilterCase {
    const char* name;
    JsonValue value;
    JsonValue cleaned;
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, OnlyTextsAreCleaned) {
    EXPECT_EQ(AnalyticsHandler::Filter(GetParam().value), GetParam().cleaned);
}

// Each slash, hyphen or space becomes one underscore and runs are not merged: six such characters
// give six underscores. The long value, 1 shifted left by 40, does not fit in 32 bits, so it would
// show a narrowing on the way through.
INSTANTIATE_TEST_SUITE_P(
    Values, FilterTest,
    ::testing::Values(FilterCase{"SlashHyphenSpace", JsonValue("a/b-c d"), JsonValue("a_b_c_d")},
                      FilterCase{"EveryOccurrence", JsonValue("//--  "), JsonValue("______")},
                      FilterCase{"OtherTextsKept", JsonValue("a_b.c"), JsonValue("a_b.c")},
                      FilterCase{"Int", JsonValue(int32_t{-5}), JsonValue(int32_t{-5})},
                      FilterCase{"Long", JsonValue(int64_t{1} << 40), JsonValue(int64_t{1} << 40)},
                      FilterCase{"Float", JsonValue(1.5f), JsonValue(1.5f)},
                      FilterCase{"Bool", JsonValue(true), JsonValue(true)},
                      FilterCase{"None", JsonValue(), JsonValue()}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST_F(RouterTest, ValuesAreCleanedAndNamesAreNot) {
    m_router.RegisterProvider(std::make_unique<RecordingProvider>("Pellor", m_lines));
    // The space in the parameter's name survives while the slash and space in its value are
    // replaced. The call with a list below must treat both parts the same way.
    m_router.SendEvent("one", "a name", JsonValue("x/y z"));
    m_router.SendEvent("many", {{"a b", JsonValue("p-q")}, {"n", JsonValue(int32_t{7})}});
    EXPECT_EQ(Lines(), (Strings{R"(LogEvent one {"a name":"x_y_z"})", R"(LogEvent many {"a b":"p_q", "n":7})"}));
}

TEST_F(RouterTest, ARepeatedParameterNameSendsNothingAndLogsTheErrorOnce) {
    m_router.RegisterProvider(std::make_unique<RecordingProvider>("Pellor", m_lines));
    Engine::LogCapture log;
    // The two values differ, so a router that kept either the first or the last one would be
    // noticed by the recorder.
    m_router.SendEvent("ev", {{"a", JsonValue(int32_t{1})}, {"a", JsonValue(int32_t{2})}});
    EXPECT_TRUE(Lines().empty());
    // The event is dropped before it is counted, not just before it is forwarded.
    EXPECT_EQ(m_router.NamedEventCount(), 0);
    // An ASSERT, because the next line takes the front entry and must not do so on an empty log.
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    const std::string message = log.Entries().front().message;
    const std::string text = "Analytic event ev with Param array contained errors.";
    EXPECT_EQ(message.substr(0, text.size()), text);
    EXPECT_EQ(message.substr(text.size()), " The parameter \"a\" is given more than once.")
        << "followed by the exception's message";
}

// ---- isolation ----

TEST_F(RouterTest, AThrowingProviderIsSkippedSilentlyAndTheNextOneServed) {
    // Registered ahead of the recorder, so each call meets the exception first and the recorder is
    // reached only if the loop goes on.
    m_router.RegisterProvider(std::make_unique<AnalyticsTest::ThrowingProvider>());
    m_router.RegisterProvider(std::make_unique<RecordingProvider>("Pellor", m_lines));
    Engine::LogCapture log;
    m_router.SendEvent("e", "a", JsonValue(int32_t{1}));
    m_router.SetUserId("u");
    m_router.SendProductPurchased(0.5, "EUR", "p", "t", "r");
    m_router.FlushSession();
    EXPECT_EQ(Lines(), (Strings{R"(LogEvent e {"a":1})", "SetUserId u", "ProductPurchased p", "FlushSession"}));
    EXPECT_TRUE(log.Entries().empty()) << "a provider's exception is ignored, nothing logged";
}

TEST_F(RouterTest, AFailingOutsideServiceDoesNotStopTheProvidersAfterIt) {
    Start("Pellor");
    // Set after Start, so the services have started normally and the failure hits the event alone.
    // The social adapter has index 2, directly before the recorder.
    Platform::SocialService::FailCalls("social client failed");
    m_router.SendEvent("e");
    EXPECT_TRUE(Platform::SocialService::AppEvents().empty());
    EXPECT_EQ(Lines(), Strings{"LogEvent e"});
}

}  // namespace
