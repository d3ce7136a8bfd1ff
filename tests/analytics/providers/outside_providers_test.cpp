// The adapters of the outside services on their stand-ins: progressions to
// the game-analytics service, purchases to the attribution service, named and
// ad events to the social service (lost before its initialisation), and the
// attribution key: a well-formed key starts and connects the service once, a
// missing or malformed one starts nothing and logs one error without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analytics/providers/attribution_provider.h"
#include "analytics/providers/attribution_settings.h"
#include "analytics/providers/game_stats_provider.h"
#include "analytics/providers/social_provider.h"
#include "analytics/router/analytics_handler.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/services/attribution_service.h"
#include "platform/services/game_stats_service.h"
#include "platform/services/service_call_log.h"
#include "platform/services/social_service.h"
#include "platform/storage/file_system.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

using Platform::AttributionService;
using Platform::GameStatsService;
using Platform::SocialService;
using SVAnalytics::AnalyticsHandler;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using Phase = AnalyticsHandler::ProgressPhase;
using State = AnalyticsHandler::ProgressState;
using Status = GameStatsService::ProgressionStatus;

// Made up for the tests; the form of a real key.
constexpr const char* TEST_KEY = "TESTKEY0123456789ABCDEFGHIJKLMNO";

// The router is made anew for each test but left uninitialised, because Initialize creates the
// providers and starts their services. A test that holds the social initialisation or swaps the
// configuration asset has to do so first, and the attribution key tests build their provider
// directly. Results are read from the static functions of the service classes.
class OutsideProvidersTest : public AnalyticsTest::AnalyticsServiceTest {
protected:
    AnalyticsHandler m_router;
};

// ---- game analytics ----

struct ProgressionCase {
    // Becomes the last part of the test's name through the lambda at the instantiation, so it has
    // to be unique in its list and made of letters, digits or underscores.
    const char* name;
    Phase phase;
    State state;
    // -1 stands for no score and is expected as std::nullopt, while 0 is a real score and is
    // passed on.
    int32_t score;
    GameStatsService::Progression expected;
};

// WithParamInterface adds the parameter alone. The fixture already derives from testing::Test, and
// TestWithParam would bring in a second copy of that base.
class ProgressionTest : public OutsideProvidersTest, public ::testing::WithParamInterface<ProgressionCase> {};

TEST_P(ProgressionTest, ReachesTheGameAnalyticsServiceWithItsStatusAndIds) {
    const ProgressionCase& c = GetParam();
    m_router.Initialize(std::nullopt);
    m_router.SendProgressionEvent(3, 2, c.phase, c.state, c.score);
    // Comparing with a list of one also shows that the event arrived once, not just that it
    // arrived.
    EXPECT_EQ(GameStatsService::Progressions(), std::vector<GameStatsService::Progression>{c.expected});
}

// The cases cover both sides of the score limit, -1 and 0, as well as three states and two phases.
// In the first, level 3 and stage 2 become "Level_3" and "Stage_2", LEVEL_PROGRESS becomes
// "Level_Progress", and the score -1 becomes no value.
INSTANTIATE_TEST_SUITE_P(
    Progressions, ProgressionTest,
    ::testing::Values(
        ProgressionCase{"FailWithoutScore", Phase::LEVEL_PROGRESS, State::FAIL, -1,
                        {Status::Fail, "Level_3", "Stage_2", "Level_Progress", std::nullopt}},
        ProgressionCase{"StartWithScoreZero", Phase::LEVEL_PROGRESS, State::START, 0,
                        {Status::Start, "Level_3", "Stage_2", "Level_Progress", 0}},
        ProgressionCase{"CompleteBossFight", Phase::FIGHT_WITH_BOSS, State::COMPLETE, 250,
                        {Status::Complete, "Level_3", "Stage_2", "Fight_With_Boss", 250}}),
    [](const ::testing::TestParamInfo<ProgressionCase>& info) { return std::string(info.param.name); });

// One call of each kind goes through the full set of providers. Each service must then hold
// exactly one entry, so a provider that also took another's kind of call would make a count wrong.
TEST_F(OutsideProvidersTest, OnlyTheGameAnalyticsServiceTakesProgressionsAndOnlyTheAttributionServicePurchases) {
    m_router.Initialize(std::nullopt);
    m_router.SendProgressionEvent(1, 1, Phase::LEVEL_PROGRESS, State::START, -1);
    m_router.SendProductPurchased(0.99, "USD", "gems_small", "T-1", "receipt-text");
    m_router.SendEvent("level_up");
    EXPECT_EQ(GameStatsService::Progressions().size(), 1u);
    // The order differs from the router's call, which gives the price first: here product and
    // currency lead, followed by a 1 that the caller does not pass, then price and transaction.
    // The receipt text is not among the compared values.
    const std::vector<AttributionService::Purchase> purchases{{"gems_small", "USD", 1, 0.99, "T-1"}};
    EXPECT_EQ(AttributionService::Purchases(), purchases);
    // Asserted, not just expected, because the next line reads element 0 and would run off an
    // empty list.
    ASSERT_EQ(SocialService::AppEvents().size(), 1u) << "named events go to the social service only";
    EXPECT_EQ(SocialService::AppEvents()[0].name, "level_up");
}

// ---- social ----

TEST_F(OutsideProvidersTest, SocialEventsBeforeTheServiceIsInitialisedAreLost) {
    // Has to come before Initialize, which creates the social provider and with it the request to
    // initialise the service. Set later, the completion would no longer be there to hold.
    SocialService::HoldInit(true);
    m_router.Initialize(std::nullopt);
    m_router.SendEvent("early", "a", JsonValue(int32_t{1}));
    m_router.SendAdEvent("early_ad");
    EXPECT_TRUE(SocialService::AppEvents().empty());
    EXPECT_EQ(SocialService::ActivateAppCount(), 0);

    // Returns how many held completions it ran: one here, for the single social provider made so
    // far.
    EXPECT_EQ(SocialService::CompleteInit(), 1);
    EXPECT_EQ(SocialService::ActivateAppCount(), 1) << "the completion reports an activation";
    m_router.SendEvent("late", "a", JsonValue(int32_t{1}));
    m_router.SendAdEvent("late_ad");
    const SocialService::Parameters a{{"a", SocialService::Value(int32_t{1})}};
    // The whole list is compared, so the two early events must not turn up after the completion
    // either: they are dropped, not queued. An ad event has no parameters, hence its last value is
    // std::nullopt.
    EXPECT_EQ(SocialService::AppEvents(),
              (std::vector<SocialService::AppEvent>{{"late", std::nullopt, a}, {"late_ad", std::nullopt, std::nullopt}}));
}

TEST_F(OutsideProvidersTest, AHeldCompletionAfterANewPlayerActivatesOncePerInit) {
    SocialService::HoldInit(true);
    m_router.Initialize(std::nullopt);
    m_router.ChangePlayerID("p2");  // the first social provider is gone; its completion is still held
    // Initialize and ChangePlayerID each made a social provider and asked for an initialisation,
    // so two completions are waiting. The first runs after its provider has been destroyed and
    // must therefore not depend on it, yet it still counts as an activation.
    EXPECT_EQ(SocialService::CompleteInit(), 2);
    EXPECT_EQ(SocialService::ActivateAppCount(), 2);
}

TEST_F(OutsideProvidersTest, SocialEventsKeepTheirValuesAndGoByNameWhenAValueCannotBeCarried) {
    m_router.Initialize(std::nullopt);
    // The index rests on the registration order Tenjin, GA, Facebook. The name is asserted next,
    // so a changed order stops the test here instead of sending the events to another provider.
    // The router keeps ownership of the pointer.
    SVAnalytics::Provider* social = m_router.GetProvider(2);
    ASSERT_EQ(social->GetName(), "Facebook");
    // 5000000000 is above the largest 32-bit integer, 2147483647, so it arrives intact only if the
    // 64-bit type is kept. The false must likewise stay a boolean and not turn into the number 0.
    JsonTable values{{"t", JsonValue("x")}, {"l", JsonValue(int64_t{5000000000})}, {"b", JsonValue(false)}};
    social->LogEvent("values", &values);
    // One value that cannot be carried costs the event all its parameters: "ok" could be sent by
    // itself but goes with the list, and the event arrives as a bare name.
    JsonTable nested{{"ok", JsonValue(int32_t{1})}, {"list", JsonValue(JsonList{JsonValue(int32_t{1})})}};
    social->LogEvent("nested", &nested);
    // A null table means no parameters and gives the same result as the nested one above.
    social->LogEvent("bare", nullptr);
    const SocialService::Parameters expected{{"t", SocialService::Value(std::string("x"))},
                                             {"l", SocialService::Value(int64_t{5000000000})},
                                             {"b", SocialService::Value(false)}};
    EXPECT_EQ(SocialService::AppEvents(), (std::vector<SocialService::AppEvent>{{"values", std::nullopt, expected},
                                                                              {"nested", std::nullopt, std::nullopt},
                                                                              {"bare", std::nullopt, std::nullopt}}));
}

// ---- the attribution key ----

struct KeyCase {
    const char* name;
    // std::nullopt is a key that was not found and "" one that was found empty. Both must be
    // refused.
    std::optional<std::string> key;
};

class AttributionKeyTest : public OutsideProvidersTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AttributionKeyTest, AMissingOrMalformedKeyStartsNoServiceAndLogsOneErrorWithoutIt) {
    const KeyCase& c = GetParam();
    // Capturing starts before the provider is built, because the constructor checks the key and
    // logs the error.
    Engine::LogCapture log;
    SVAnalytics::AttributionProvider provider(c.key);
    EXPECT_FALSE(provider.HasService());
    // The list is empty, so not even GetInstance was called: the key is judged before the service
    // is touched.
    EXPECT_TRUE(AttributionService::Calls().empty());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, Engine::LogLevel::Error);
    // A missing key gives no text to search for, and an empty string would be found in any
    // message, so both are left out.
    if (c.key && !c.key->empty()) {
        EXPECT_FALSE(log.Contains(*c.key)) << "the value is never logged";
    }
    // A provider without a service still accepts calls. It must neither fail nor let the purchase
    // through.
    provider.ProductPurchased(1.0, "USD", "p", "t", "r");
    EXPECT_TRUE(AttributionService::Purchases().empty());
}

// The accepted form is 32 characters of capital letters and digits. OneShort has 31 and OneLong
// 33, while LowerCase, Symbol and Space keep the length of 32 and break the character rule alone,
// so a check of the length by itself would let them pass.
INSTANTIATE_TEST_SUITE_P(Keys, AttributionKeyTest,
                         ::testing::Values(KeyCase{"Missing", std::nullopt}, KeyCase{"Empty", ""},
                                           KeyCase{"LowerCase", "testkey0123456789abcdefghijklmno"},
                                           KeyCase{"OneShort", "TESTKEY0123456789ABCDEFGHIJKLMN"},
                                           KeyCase{"OneLong", "TESTKEY0123456789ABCDEFGHIJKLMNOP"},
                                           KeyCase{"Symbol", "TESTKEY0123456789ABCDEFGHIJKLMN-"},
                                           KeyCase{"Space", "TESTKEY0123456789ABCDEFGHIJKLMN "}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(OutsideProvidersTest, AWellFormedKeyStartsAndConnectsTheServiceOnceAndStaysOutOfTheLog) {
    Engine::LogCapture log;
    SVAnalytics::AttributionProvider provider(std::string{TEST_KEY});
    EXPECT_TRUE(provider.HasService());
    // Comparing the full list fixes the order and shows that neither call is repeated.
    EXPECT_EQ(AttributionService::Calls(), (std::vector<std::string>{"GetInstance", "Connect"}));
    EXPECT_EQ(AttributionService::ApiKey(), TEST_KEY);
    provider.ProductPurchased(2.5, "EUR", "p", "t", "r");
    EXPECT_FALSE(log.Contains(TEST_KEY));
    // The service call log is a file apart from the engine log, so it is a second place where the
    // key must not appear.
    const auto calls = Platform::FileSystem::ReadTextFile(Platform::ServiceCallLog::Path());
    ASSERT_TRUE(calls);
    // Shows that the log was really written. Without this, an empty file would satisfy the absence
    // check on the next line.
    EXPECT_NE(calls->find("attribution: Connect"), std::string::npos);
    EXPECT_EQ(calls->find(TEST_KEY), std::string::npos);
}

// The key as the packaged configuration asset gives it.
class AttributionAssetTest : public OutsideProvidersTest {
protected:
    void TearDown() override {
        // The resource root is shared by the whole process. Left set, it would send later tests to
        // this test's directory, including the one that reads the packaged asset. It is reset
        // before the base tear-down, while the directory is still the fixture's own.
        Engine::Resources::SetRoot({});
        OutsideProvidersTest::TearDown();
    }
    // A resource root of its own holding only Configs/AttributionSettings with `text`.
    void UseAsset(const std::string& text) {
        const std::filesystem::path root = std::filesystem::path(Dir().Path()) / "assets";
        std::filesystem::create_directories(root / "Configs");
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before anything reads the asset.
        std::ofstream(root / "Configs" / "AttributionSettings.json") << text;
        Engine::Resources::SetRoot(root);
    }
};

TEST_F(AttributionAssetTest, ThePackagedAssetHoldsAKeyOfTheRightForm) {
    // No UseAsset here: the key is read through the default root. The test looks at its form and
    // leaves its value open, so a deployment may change it.
    const auto key = SVAnalytics::AttributionSettings::LoadApiKey();
    ASSERT_TRUE(key);
    EXPECT_TRUE(SVAnalytics::AttributionSettings::IsWellFormedApiKey(*key));
}

TEST_F(AttributionAssetTest, TheRouterStartsTheServiceWithTheDeploymentsKey) {
    // The asset has to be in place before Initialize, which reads the key while it creates the
    // attribution provider.
    UseAsset(std::string(R"({"apiKey": ")") + TEST_KEY + "\"}");
    m_router.Initialize(std::nullopt);
    EXPECT_EQ(AttributionService::ApiKey(), TEST_KEY);
    EXPECT_EQ(AttributionService::Calls(), (std::vector<std::string>{"GetInstance", "Connect"}));
}

struct AssetCase {
    const char* name;
    std::optional<std::string> text;  // none: no asset at all
};

class BadAttributionAssetTest : public AttributionAssetTest, public ::testing::WithParamInterface<AssetCase> {};

TEST_P(BadAttributionAssetTest, TheRouterStartsNoAttributionServiceAndLogsOneErrorWithoutTheText) {
    // For a case with no asset, "{}" is written first and then removed. This leaves the root
    // pointing at an empty Configs directory; without the change of root the packaged asset would
    // be found and the service would start.
    UseAsset(GetParam().text.value_or("{}"));
    if (!GetParam().text)
        std::filesystem::remove(std::filesystem::path(Dir().Path()) / "assets/Configs/AttributionSettings.json");
    Engine::LogCapture log;
    m_router.Initialize(std::nullopt);
    EXPECT_TRUE(AttributionService::Calls().empty());
    // The attribution provider stays registered without its service, so the others keep their
    // positions and GetProvider(2) still gives the social one.
    EXPECT_EQ(m_router.ProviderNames(), (std::vector<std::string>{"Tenjin", "GA", "Facebook"}));
    // Counts errors alone, so messages of other levels logged during Initialize do not matter.
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_FALSE(log.Contains("TESTKEY"));
}

// The cases fail at different stages. NotJson and TruncatedJson cannot be parsed, NoKey and
// NumberKey parse but hold no text under "apiKey", and MalformedKey gives a text that breaks the
// form. NumberKey has 32 digits, so it would have the right length if it were taken as text.
INSTANTIATE_TEST_SUITE_P(
    Assets, BadAttributionAssetTest,
    ::testing::Values(AssetCase{"NoAsset", std::nullopt}, AssetCase{"NotJson", "apiKey TESTKEY0123456789ABCDEFGHIJKLMNO"},
                      AssetCase{"TruncatedJson", R"({"apiKey": "TESTKEY0123456789ABCDEFGHIJKLMNO)"},
                      AssetCase{"NoKey", R"({"key": "TESTKEY0123456789ABCDEFGHIJKLMNO"})"},
                      AssetCase{"NumberKey", R"({"apiKey": 12345678901234567890123456789012})"},
                      AssetCase{"MalformedKey", R"({"apiKey": "TESTKEY0123456789abcdefghijklmno"})"}),
    [](const ::testing::TestParamInfo<AssetCase>& info) { return std::string(info.param.name); });

}  // namespace
