// The keys each record kind sets of its own (the common and take-time keys
// aside), in the order it sets them, with each value's declared type.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/analytics/ads/ad_banner_schema.h"
#include "core/analytics/ads/ad_impression_schema.h"
#include "core/analytics/ads/ad_interstitial_schema.h"
#include "core/analytics/ads/ad_reward_schema.h"
#include "core/analytics/economy/currency_transaction_schema.h"
#include "core/analytics/economy/game_item_schema.h"
#include "core/analytics/economy/iap_complete_schema.h"
#include "core/analytics/economy/iap_failed_schema.h"
#include "core/analytics/economy/progression_schema.h"
#include "core/analytics/gameplay/game_level_progress_schema.h"
#include "core/analytics/gameplay/game_over_stats_schema.h"
#include "core/analytics/gameplay/ml_optimise_schema.h"
#include "core/analytics/player_notification_schema.h"
#include "core/analytics/session_schema.h"
#include "tests/support/json_print.h"
#include "tests/support/service_fixture.h"

namespace {

using namespace SVAnalytics;
using SVCore::Utils::JsonValue;
using Own = std::vector<std::pair<std::string, JsonValue>>;

// Builds analytics records of many kinds and compares the keys each one adds with a written list.
// Each test fills a table of cases and passes it to ExpectCases, which makes the record, strips
// the shared keys with OwnKeys and compares what is left by position. Key order is therefore part
// of the expectation, as are the value and its stored kind. The tables hold factories that capture
// locals of the test by reference, so they have to be run before that test returns.
struct Case {
    const char* what;
    // A factory and not a finished record: the braced lists copy their cases into the vector, and
    // a unique_ptr cannot be copied. It also delays construction until the case is checked.
    std::function<std::unique_ptr<BaseSchema>()> make;
    const char* eventName;
    // Lists the keys in the order the record sets them. The C++ type of each value matters, since
    // the kind is compared too: int32_t{7} and int64_t{7} are different expectations.
    Own own;
};

// Returns the base pointer whatever the record type, so one table can mix kinds and the ad helper
// can take the result directly. Arguments are forwarded as written, and plain int literals are
// converted by the record's constructor.
template <class T, class... A>
std::unique_ptr<BaseSchema> Make(A&&... args) {
    return std::make_unique<T>(std::forward<A>(args)...);
}

// The record's keys in order, without the ones every record carries.
Own OwnKeys(BaseSchema& record) {
    // Filtering goes by name alone. A record kind that set one of these ten keys itself would have
    // it dropped here, and a new key added to every record must be listed or all the cases fail on
    // their size.
    static const std::vector<std::string> common = {
        "event_info_created", "event_info_timezone_offset", "app_session_id", "game_info_id", "game_player_id",
        "app_install_id",     "game_vendor_id",             "event_info_type", "event_info_submitted",
        "event_join_id"};
    Own own;
    for (const auto& member : record.GetDataHastable()) {
        const std::string key(member.first.View());
        // Appends in the record's own order, which the position-by-position comparison depends on.
        if (std::find(common.begin(), common.end(), key) == common.end()) own.emplace_back(key, member.second);
    }
    return own;
}

// Must return void, because ASSERT_EQ leaves the function with a plain return. A wrong size
// therefore skips the remaining cases of the table, but the calling test goes on after the call.
void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::unique_ptr<BaseSchema> record = c.make();
        EXPECT_EQ(record->EventName(), c.eventName) << c.what;
        const Own own = OwnKeys(*record);
        // Has to be fatal: the loop runs over the actual keys and uses the same index into the
        // expected ones, so unequal sizes would read past the end of the shorter list.
        ASSERT_EQ(own.size(), c.own.size()) << c.what;
        for (std::size_t i = 0; i < own.size(); ++i) {
            // The message gives the position here, since the key itself may be the wrong part; the
            // two checks below name the expected key.
            EXPECT_EQ(own[i].first, c.own[i].first) << c.what << " #" << i;
            EXPECT_EQ(own[i].second, c.own[i].second) << c.what << " " << c.own[i].first;
            // Checked on its own so that the result does not depend on how JsonValue equality
            // treats numbers of different kinds, such as a 32-bit and a 64-bit zero.
            EXPECT_EQ(own[i].second.GetKind(), c.own[i].second.GetKind()) << c.what << " " << c.own[i].first;
        }
    }
}

// Adds no state; it gives these tests their own suite name on top of the set-up in ServiceTest.
class RecordKeysTest : public TestSupport::ServiceTest {};

// The context comes from the constructor, so it is present and first even when no setter has been
// called. The other keys appear only after their setters.
TEST_F(RecordKeysTest, AdRecords) {
    // Makes a record, runs the given setters on it and hands it back, so that a case stays one
    // expression.
    auto ad = [](std::unique_ptr<BaseSchema> record, const std::function<void(AdSchema&)>& fill) {
        // The cast is unchecked, so only records derived from AdSchema may be passed in.
        fill(static_cast<AdSchema&>(*record));
        return record;
    };
    const std::vector<Case> cases = {
        {"banner, nothing set", [] { return Make<AdBannerSchema>("MediatorA"); }, "ad_banner",
         {{"app_ad_context", "MediatorA"}}},
        {"banner, every setter",
         [&] {
             // The calls are in the same order as the expected keys: the interaction gives
             // app_ad_type, followed by the bid and the provider.
             return ad(Make<AdBannerSchema>("MediatorA"), [](AdSchema& r) {
                 r.SetInteractionShown();
                 r.SetBidUSD(0.25f);
                 r.SetAdProvider("NetworkB");
             });
         },
         "ad_banner",
         {{"app_ad_context", "MediatorA"}, {"app_ad_type", "shown"}, {"app_ad_bid_usd", 0.25f},
          {"app_ad_provider", "NetworkB"}}},
        {"interstitial clicked",
         [&] { return ad(Make<AdInterstitialSchema>("M"), [](AdSchema& r) { r.SetInteractionClicked(); }); },
         "ad_interstitial", {{"app_ad_context", "M"}, {"app_ad_type", "clicked"}}},
        {"interstitial closed",
         [&] { return ad(Make<AdInterstitialSchema>("M"), [](AdSchema& r) { r.SetInteractionClosed(); }); },
         "ad_interstitial", {{"app_ad_context", "M"}, {"app_ad_type", "closed"}}},
        {"reward skipped",
         [&] { return ad(Make<AdRewardSchema>("M"), [](AdSchema& r) { r.SetInteractionSkipped(); }); }, "ad_reward",
         {{"app_ad_context", "M"}, {"app_ad_type", "skipped"}}},
        {"reward rewarded",
         [&] { return ad(Make<AdRewardSchema>("M"), [](AdSchema& r) { r.SetInteractionRewarded(); }); }, "ad_reward",
         {{"app_ad_context", "M"}, {"app_ad_type", "rewarded"}}},
        {"reward failed, the later interaction replaces the earlier",
         [&] {
             return ad(Make<AdRewardSchema>("M"), [](AdSchema& r) {
                 // Both calls write app_ad_type. The expected list has two keys, so a second entry
                 // for the interaction would already fail on the size, and "failed" shows that the
                 // last call wins.
                 r.SetInteractionShown();
                 r.SetInteractionFailed();
             });
         },
         "ad_reward", {{"app_ad_context", "M"}, {"app_ad_type", "failed"}}},
    };
    ExpectCases(cases);
}

// Three inputs separate absent from zero: a full impression gives sixteen keys, an empty one gives
// none, and one with only its two numbers set to zero gives just those two.
TEST_F(RecordKeysTest, AdImpressionSkipsEmptyTextsAndAbsentNumbersAndKeepsTheGroupKeysSwapped) {
    using Impression = AdImpressionSchema::Impression;
    // Filled by position, so the order of the fields matters. The ninth and tenth texts are named
    // after their fields, which makes the crossing visible: "GroupName" is expected under
    // app_ad_group_type and "GroupType" under app_ad_group_name. Uncrossing them in the record
    // would fail the first case.
    const Impression full{"1.4.0", "unit-1",  "Banner Home", "BANNER", "imp-9", "USD", 0.0125, "grp-3", "GroupName",
                          "GroupType", 7, "GB", "exact", "NetworkB", "place-5", "{\"a\":1}"};
    const std::vector<Case> cases = {
        {"every value", [&] { return Make<AdImpressionSchema>(full); }, "ad_impression",
         {{"app_ad_version", "1.4.0"},
          {"app_ad_unit_id", "unit-1"},
          {"app_ad_unit_name", "Banner Home"},
          {"app_ad_unit_format", "BANNER"},
          {"app_ad_impression_id", "imp-9"},
          {"app_ad_currency", "USD"},
          {"app_ad_publisher_revenue", 0.0125},
          {"app_ad_group_id", "grp-3"},
          {"app_ad_group_type", "GroupName"},  // the name under the type key, as the readers take it
          {"app_ad_group_name", "GroupType"},
          {"app_ad_group_priority", int32_t{7}},
          {"app_ad_country", "GB"},
          {"app_ad_precision", "exact"},
          {"app_ad_network_name", "NetworkB"},
          {"app_ad_network_placement_id", "place-5"},
          {"app_ad_mopub_json", "{\"a\":1}"}}},
        {"nothing known", [] { return Make<AdImpressionSchema>(Impression{}); }, "ad_impression", {}},
        {"zero numbers are values, empty texts are not",
         [] {
             Impression zeros;
             // Sets the number explicitly. Left alone, as in the case before, it produces no key,
             // so a check for non-zero in the record would wrongly drop this value.
             zeros.publisherRevenue = 0.0;
             zeros.adGroupPriority = 0;
             return Make<AdImpressionSchema>(zeros);
         },
         "ad_impression", {{"app_ad_publisher_revenue", 0.0}, {"app_ad_group_priority", int32_t{0}}}},
    };
    ExpectCases(cases);
}

// Covers currency, item, purchase and progression records. Amounts are passed as plain literals
// but expected as int64_t, while item and progression values are expected as int32_t.
TEST_F(RecordKeysTest, EconomyRecords) {
    using Currency = CurrencyTransactionSchema::CurrencyType;
    // Equals 21474836480, whose low 32 bits are all zero, so a balance cut to 32 bits would show
    // up as 0. The cast comes before the shift because shifting a 32-bit int by 32 is undefined.
    const int64_t big = int64_t{5} << 32;  // beyond 32 bits: the balance keys are 64-bit
    // The type text depends on both currency and code: HARD with "gems" gives hard_currency, SOFT
    // with an empty code gives soft_currency, and SOFT with "keys" gives soft_currency_keys. For
    // purchases, app_iap_context holds purchased or restored on success and the failure reason
    // otherwise. Prices are float literals on both sides, so exact equality holds.
    const std::vector<Case> cases = {
        {"hard currency ignores the code",
         [&] { return Make<CurrencyTransactionSchema>(Currency::HARD, "gems", -250, big, "shop"); },
         "currency_transaction",
         {{"game_currency_type", "hard_currency"}, {"game_currency_adjustment", int64_t{-250}},
          {"game_currency_balance", big}, {"game_currency_context", "shop"}}},
        {"soft currency without a code",
         [] { return Make<CurrencyTransactionSchema>(Currency::SOFT, "", 120, 620, "level_complete"); },
         "currency_transaction",
         {{"game_currency_type", "soft_currency"}, {"game_currency_adjustment", int64_t{120}},
          {"game_currency_balance", int64_t{620}}, {"game_currency_context", "level_complete"}}},
        {"soft currency with a code",
         [] { return Make<CurrencyTransactionSchema>(Currency::SOFT, "keys", 1, 3, "prize_box"); },
         "currency_transaction",
         {{"game_currency_type", "soft_currency_keys"}, {"game_currency_adjustment", int64_t{1}},
          {"game_currency_balance", int64_t{3}}, {"game_currency_context", "prize_box"}}},
        {"item", [] { return Make<GameItemSchema>("KarateChop", 0, "progress_reward"); }, "game_item",
         {{"game_item_context", "progress_reward"}, {"game_item_type", "KarateChop"}, {"game_item_value", int32_t{0}}}},
        {"purchase completed", [] { return Make<IAPCompleteSchema>("coins_1", false, "USD", 1.99f); }, "iap_complete",
         {{"app_iap_context", "purchased"}, {"app_iap_id", "coins_1"}, {"app_iap_currency", "USD"},
          {"app_iap_price", 1.99f}}},
        {"purchase restored", [] { return Make<IAPCompleteSchema>("no_ads", true, "EUR", 2.5f); }, "iap_complete",
         {{"app_iap_context", "restored"}, {"app_iap_id", "no_ads"}, {"app_iap_currency", "EUR"},
          {"app_iap_price", 2.5f}}},
        {"purchase failed", [] { return Make<IAPFailedSchema>("coins_1", "UserCancelled", "USD", 1.99f); },
         "iap_failed",
         {{"app_iap_context", "UserCancelled"}, {"app_iap_id", "coins_1"}, {"app_iap_currency", "USD"},
          {"app_iap_price", 1.99f}}},
        {"progression, name only", [] { return Make<ProgressionSchema>("speed"); }, "progression",
         {{"app_action_type", "speed"}}},
        {"progression, described",
         [] {
             // Kept as the concrete type until the setters have run, then returned as a base
             // pointer. The name comes from the constructor, so it precedes the description and
             // the value.
             auto record = std::make_unique<ProgressionSchema>("speed");
             record->SetDescription("upgrade");
             record->SetValue(4);
             return std::unique_ptr<BaseSchema>(std::move(record));
         },
         "progression",
         {{"app_action_type", "speed"}, {"app_action_context", "upgrade"}, {"app_action_value", int32_t{4}}}},
    };
    ExpectCases(cases);
}

// Each enum value used here is tied to its exact text, and the case of that text differs by
// record: progress states and notification answers are lower case, session states upper case.
TEST_F(RecordKeysTest, StageModelNotificationAndSessionRecords) {
    using State = GameLevelProgressSchema::ProgressState;
    using Acceptance = PlayerNotificationSchema::PushNotificationAcceptance;
    // The first case uses 3 and 2 so that exchanging level and stage would be noticed: the first
    // argument must appear as game_level_value, the second as game_stage_value.
    const std::vector<Case> cases = {
        {"stage started", [] { return Make<GameLevelProgressSchema>(3, 2, State::START); }, "game_level_progress",
         {{"game_level_value", int32_t{3}}, {"game_stage_value", int32_t{2}}, {"game_stage_context", "start"}}},
        {"stage completed", [] { return Make<GameLevelProgressSchema>(1, 5, State::COMPLETE); }, "game_level_progress",
         {{"game_level_value", int32_t{1}}, {"game_stage_value", int32_t{5}}, {"game_stage_context", "complete"}}},
        {"stage failed", [] { return Make<GameLevelProgressSchema>(1, 5, State::FAIL); }, "game_level_progress",
         {{"game_level_value", int32_t{1}}, {"game_stage_value", int32_t{5}}, {"game_stage_context", "fail"}}},
        {"model answer", [] { return Make<MLOptimiseSchema>("difficulty", "0.5", "speed?", "B"); }, "ml_optimise",
         {{"game_ml_name", "difficulty"}, {"game_ml_value", "0.5"}, {"game_ml_question", "speed?"},
          {"game_ml_treatment_group", "B"}}},
        {"notifications accepted", [] { return Make<PlayerNotificationSchema>(Acceptance::ACCEPTED); },
         "player_notification", {{"app_action_context", "accepted"}}},
        {"notifications rejected", [] { return Make<PlayerNotificationSchema>(Acceptance::REJECTED); },
         "player_notification", {{"app_action_context", "rejected"}}},
        {"session started", [] { return Make<SessionSchema>(SessionSchema::State::STARTED); }, "app_session",
         {{"app_action_context", "STARTED"}}},
        {"session ended", [] { return Make<SessionSchema>(SessionSchema::State::ENDED); }, "app_session",
         {{"app_action_context", "ENDED"}}},
    };
    ExpectCases(cases);
}

// Checks both constructors, each outcome text, the remaining setters and finally the getters for
// damage and health.
TEST_F(RecordKeysTest, GameOverStatsLevelValuesAndSetters) {
    using Status = GameOverStatsSchema::CompletedStatus;
    // Sets nothing but the outcome on a default record, so game_stage_outcome must be the only key
    // left after filtering.
    auto filled = [](Status status) {
        auto record = std::make_unique<GameOverStatsSchema>();
        record->SetGameStageOutcome(status);
        return std::unique_ptr<BaseSchema>(std::move(record));
    };
    // In the four-argument constructor an empty id leaves out its key, while a zero number is
    // still written. The arguments alternate between id and number, but the record sets both ids
    // before both numbers.
    const std::vector<Case> cases = {
        {"joined record: nothing of its own", [] { return Make<GameOverStatsSchema>(); }, "game_over_stats", {}},
        {"empty ids left out, numbers kept", [] { return Make<GameOverStatsSchema>("", 0, "", 0); }, "game_over_stats",
         {{"game_level_value", int32_t{0}}, {"game_stage_value", int32_t{0}}}},
        {"ids and numbers", [] { return Make<GameOverStatsSchema>("world_1", 1, "vault", 4); }, "game_over_stats",
         {{"game_level_id", "world_1"}, {"game_stage_id", "vault"}, {"game_level_value", int32_t{1}},
          {"game_stage_value", int32_t{4}}}},
        {"success", [&] { return filled(Status::SUCCESS); }, "game_over_stats", {{"game_stage_outcome", "success"}}},
        {"failed", [&] { return filled(Status::FAILED); }, "game_over_stats", {{"game_stage_outcome", "failed"}}},
        {"retry", [&] { return filled(Status::RETRY); }, "game_over_stats", {{"game_stage_outcome", "retry"}}},
        {"skipped", [&] { return filled(Status::SKIPPED); }, "game_over_stats", {{"game_stage_outcome", "skipped"}}},
        {"every other setter, each value of its key's type",
         [] {
             // The calls below follow the order of the expected list, so a setter moved here must
             // be moved there as well.
             auto r = std::make_unique<GameOverStatsSchema>();
             r->SetGameStageItem("no_bribe");
             r->SetGameLevelContext("guard");
             r->SetGameStageContext("ctx");
             r->SetGameStageEnvObjectID("env-1");
             r->SetGameStagePlayerObjectID("FryingPan");
             r->SetGameStageRewardID("rw-1");
             r->SetGameStageRewardType("no taser");
             r->SetGameLevelType("heist");
             // False is a value like any other and must still produce its key.
             r->SetGameStageRewardUsed(false);
             // The literal is an int, but the key is expected to hold a 64-bit value.
             r->SetGameStageDuration(42);
             r->SetGameStageProgression(0.5f);
             r->SetGameStageCount(2);
             // A negative score is expected unchanged, not clamped to zero.
             r->SetGameStageScore(-1);
             r->SetGameStagePlayerObjectCount(3);
             r->SetGameStageEnvObjectCount(4);
             r->SetGameStagePosition(5);
             r->SetGameStageDistance(12.5f);
             r->SetGameStageEnvObjectDamage(6);
             r->SetGameStageEnvObjectHealth(7);
             return std::unique_ptr<BaseSchema>(std::move(r));
         },
         "game_over_stats",
         {{"game_stage_item", "no_bribe"},
          {"game_level_context", "guard"},
          {"game_stage_context", "ctx"},
          {"game_stage_env_object_id", "env-1"},
          {"game_stage_player_object_id", "FryingPan"},
          {"game_stage_reward_id", "rw-1"},
          {"game_stage_reward_type", "no taser"},
          {"game_level_type", "heist"},
          {"game_stage_reward_used", false},
          {"game_stage_duration", int64_t{42}},
          {"game_stage_progression", 0.5f},
          {"game_stage_count", int32_t{2}},
          {"game_stage_score", int32_t{-1}},
          {"game_stage_player_object_count", int32_t{3}},
          {"game_stage_env_object_count", int32_t{4}},
          {"game_stage_position", int32_t{5}},
          {"game_stage_distance", 12.5f},
          {"game_stage_env_object_damage", int32_t{6}},
          {"game_stage_env_object_health", int32_t{7}}}},
    };
    ExpectCases(cases);

    // A fresh record for the getters. The default constructor writes no damage or health key, as
    // the first case above shows, yet both getters must answer 0.
    GameOverStatsSchema record;
    EXPECT_EQ(record.GameStageEnvObjectDamage(), 0);
    EXPECT_EQ(record.GameStageEnvObjectHealth(), 0);
    // Adds to a running total by reading and writing back: 0 + 3 gives 3. This works on a new
    // record only because the getter starts from 0.
    record.SetGameStageEnvObjectDamage(record.GameStageEnvObjectDamage() + 3);
    // Health may go below zero, and the getter must return the same -2 that was set.
    record.SetGameStageEnvObjectHealth(-2);
    EXPECT_EQ(record.GameStageEnvObjectDamage(), 3);
    EXPECT_EQ(record.GameStageEnvObjectHealth(), -2);
}

}  // namespace
