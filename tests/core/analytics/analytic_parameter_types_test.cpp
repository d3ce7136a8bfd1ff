// The key vocabulary: every parameter type names its key and declared type
// as the stream's readers expect them, no key twice, one shared instance per
// parameter type.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analytics/analytic_parameter_types.h"

namespace {

namespace Keys = SVAnalytics::AnalyticParameterTypes;
using Keys::BaseParameterType;
using Keys::GetParameterType;
using Kind = Keys::ValueKind;

// Checks a hand-written table of analytics keys against the parameter types that declare them.
// Vocabulary() builds the table once, pairing the address of each type's instance with the key
// text and value kind expected of it, and the three tests walk that same table. The first compares
// row by row, the second counts distinct keys and rows per kind, and the third compares instance
// addresses. A parameter type comes under test only once it has a row here, and adding a row also
// means changing the totals in the last two tests.
struct Row {
    // Holds the address of the instance that GetParameterType returns, without owning it, so that
    // the last test can compare identities and not just contents.
    const BaseParameterType* type;
    // Written out by hand, since a key read back from Name() would be compared with itself and the
    // check could not fail.
    const char* key;
    // Compared with Type() in the first test only; the per-kind totals are counted from Type()
    // itself, not from this field.
    Kind kind;
};

// Returns a reference, so the loops and the size check in the tests all see the same rows and
// nothing is copied.
const std::vector<Row>& Vocabulary() {
    // Filled on the first call and kept until the program ends, so the instances it points at must
    // live as long as the tests use it. Rows are grouped by kind: strings first, then ints, longs,
    // floats, the one double and the one bool. Two keys do not follow from the type's name:
    // AppAdBid goes with app_ad_bid_usd and EventJointID with event_join_id. Bringing either into
    // line with its type name would fail the first test.
    static const std::vector<Row> rows = {
        {&GetParameterType<Keys::AppActionContext>(), "app_action_context", Kind::String},
        {&GetParameterType<Keys::AppActionType>(), "app_action_type", Kind::String},
        {&GetParameterType<Keys::AppAdContext>(), "app_ad_context", Kind::String},
        {&GetParameterType<Keys::AppAdCountry>(), "app_ad_country", Kind::String},
        {&GetParameterType<Keys::AppAdCurrency>(), "app_ad_currency", Kind::String},
        {&GetParameterType<Keys::AppAdGroupID>(), "app_ad_group_id", Kind::String},
        {&GetParameterType<Keys::AppAdGroupName>(), "app_ad_group_name", Kind::String},
        {&GetParameterType<Keys::AppAdGroupType>(), "app_ad_group_type", Kind::String},
        {&GetParameterType<Keys::AppAdImpressionID>(), "app_ad_impression_id", Kind::String},
        {&GetParameterType<Keys::AppAdMopubJson>(), "app_ad_mopub_json", Kind::String},
        {&GetParameterType<Keys::AppAdNetworkName>(), "app_ad_network_name", Kind::String},
        {&GetParameterType<Keys::AppAdNetworkPlacementID>(), "app_ad_network_placement_id", Kind::String},
        {&GetParameterType<Keys::AppAdPrecision>(), "app_ad_precision", Kind::String},
        {&GetParameterType<Keys::AppAdProvider>(), "app_ad_provider", Kind::String},
        {&GetParameterType<Keys::AppAdType>(), "app_ad_type", Kind::String},
        {&GetParameterType<Keys::AppAdUnitFormat>(), "app_ad_unit_format", Kind::String},
        {&GetParameterType<Keys::AppAdUnitID>(), "app_ad_unit_id", Kind::String},
        {&GetParameterType<Keys::AppAdUnitName>(), "app_ad_unit_name", Kind::String},
        {&GetParameterType<Keys::AppAdVersion>(), "app_ad_version", Kind::String},
        {&GetParameterType<Keys::AppIAPContext>(), "app_iap_context", Kind::String},
        {&GetParameterType<Keys::AppIAPCurrency>(), "app_iap_currency", Kind::String},
        {&GetParameterType<Keys::AppIAPID>(), "app_iap_id", Kind::String},
        {&GetParameterType<Keys::AppInstallID>(), "app_install_id", Kind::String},
        {&GetParameterType<Keys::EventInfoType>(), "event_info_type", Kind::String},
        {&GetParameterType<Keys::EventJointID>(), "event_join_id", Kind::String},
        {&GetParameterType<Keys::GameCurrencyContext>(), "game_currency_context", Kind::String},
        {&GetParameterType<Keys::GameCurrencyType>(), "game_currency_type", Kind::String},
        {&GetParameterType<Keys::GameDeviceCountry>(), "game_device_country", Kind::String},
        {&GetParameterType<Keys::GameDeviceModel>(), "game_device_model", Kind::String},
        {&GetParameterType<Keys::GameDeviceOS>(), "game_device_os", Kind::String},
        {&GetParameterType<Keys::GameDevicePlatform>(), "game_device_platform", Kind::String},
        {&GetParameterType<Keys::GameDeviceProcessorType>(), "game_device_processor_type", Kind::String},
        {&GetParameterType<Keys::GameDeviceType>(), "game_device_type", Kind::String},
        {&GetParameterType<Keys::GameDeviceVersion>(), "game_device_version", Kind::String},
        {&GetParameterType<Keys::GameInfoID>(), "game_info_id", Kind::String},
        {&GetParameterType<Keys::GameItemContext>(), "game_item_context", Kind::String},
        {&GetParameterType<Keys::GameItemType>(), "game_item_type", Kind::String},
        {&GetParameterType<Keys::GameLevelContext>(), "game_level_context", Kind::String},
        {&GetParameterType<Keys::GameLevelID>(), "game_level_id", Kind::String},
        {&GetParameterType<Keys::GameLevelType>(), "game_level_type", Kind::String},
        {&GetParameterType<Keys::GameMLName>(), "game_ml_name", Kind::String},
        {&GetParameterType<Keys::GameMLQuestion>(), "game_ml_question", Kind::String},
        {&GetParameterType<Keys::GameMLTreatmentGroup>(), "game_ml_treatment_group", Kind::String},
        {&GetParameterType<Keys::GameMLValue>(), "game_ml_value", Kind::String},
        {&GetParameterType<Keys::GamePlayerID>(), "game_player_id", Kind::String},
        {&GetParameterType<Keys::GameSegmentId>(), "game_segment_id", Kind::String},
        {&GetParameterType<Keys::GameStageContext>(), "game_stage_context", Kind::String},
        {&GetParameterType<Keys::GameStageEnvObjectID>(), "game_stage_env_object_id", Kind::String},
        {&GetParameterType<Keys::GameStageEnvObjectType>(), "game_stage_env_object_type", Kind::String},
        {&GetParameterType<Keys::GameStageID>(), "game_stage_id", Kind::String},
        {&GetParameterType<Keys::GameStageItem>(), "game_stage_item", Kind::String},
        {&GetParameterType<Keys::GameStageOutcome>(), "game_stage_outcome", Kind::String},
        {&GetParameterType<Keys::GameStagePlayerObjectID>(), "game_stage_player_object_id", Kind::String},
        {&GetParameterType<Keys::GameStagePlayerObjectType>(), "game_stage_player_object_type", Kind::String},
        {&GetParameterType<Keys::GameStageRewardID>(), "game_stage_reward_id", Kind::String},
        {&GetParameterType<Keys::GameStageRewardType>(), "game_stage_reward_type", Kind::String},
        {&GetParameterType<Keys::GameStageType>(), "game_stage_type", Kind::String},
        {&GetParameterType<Keys::GameVendorID>(), "game_vendor_id", Kind::String},
        {&GetParameterType<Keys::AppActionValue>(), "app_action_value", Kind::Int},
        {&GetParameterType<Keys::AppAdGroupPriority>(), "app_ad_group_priority", Kind::Int},
        {&GetParameterType<Keys::AppAdValue>(), "app_ad_value", Kind::Int},
        {&GetParameterType<Keys::EventInfoTimezoneOffset>(), "event_info_timezone_offset", Kind::Int},
        {&GetParameterType<Keys::GameDeviceScreenHeight>(), "game_device_screen_height", Kind::Int},
        {&GetParameterType<Keys::GameDeviceScreenWidth>(), "game_device_screen_width", Kind::Int},
        {&GetParameterType<Keys::GameDeviceSystemMemory>(), "game_device_system_memory", Kind::Int},
        {&GetParameterType<Keys::GameItemValue>(), "game_item_value", Kind::Int},
        {&GetParameterType<Keys::GameLevelValue>(), "game_level_value", Kind::Int},
        {&GetParameterType<Keys::GameStageBalance>(), "game_stage_balance", Kind::Int},
        {&GetParameterType<Keys::GameStageCount>(), "game_stage_count", Kind::Int},
        {&GetParameterType<Keys::GameStageEnvObjectCount>(), "game_stage_env_object_count", Kind::Int},
        {&GetParameterType<Keys::GameStageEnvObjectDamage>(), "game_stage_env_object_damage", Kind::Int},
        {&GetParameterType<Keys::GameStageEnvObjectHealth>(), "game_stage_env_object_health", Kind::Int},
        {&GetParameterType<Keys::GameStagePlayerObjectCount>(), "game_stage_player_object_count", Kind::Int},
        {&GetParameterType<Keys::GameStagePlayerObjectDamage>(), "game_stage_player_object_damage", Kind::Int},
        {&GetParameterType<Keys::GameStagePlayerObjectHealth>(), "game_stage_player_object_health", Kind::Int},
        {&GetParameterType<Keys::GameStagePosition>(), "game_stage_position", Kind::Int},
        {&GetParameterType<Keys::GameStageScore>(), "game_stage_score", Kind::Int},
        {&GetParameterType<Keys::GameStageValue>(), "game_stage_value", Kind::Int},
        {&GetParameterType<Keys::AppSessionID>(), "app_session_id", Kind::Long},
        {&GetParameterType<Keys::AppTransactionID>(), "app_transaction_id", Kind::Long},
        {&GetParameterType<Keys::EventInfoCreated>(), "event_info_created", Kind::Long},
        {&GetParameterType<Keys::EventInfoSubmitted>(), "event_info_submitted", Kind::Long},
        {&GetParameterType<Keys::GameCurrencyAdjustment>(), "game_currency_adjustment", Kind::Long},
        {&GetParameterType<Keys::GameCurrencyBalance>(), "game_currency_balance", Kind::Long},
        {&GetParameterType<Keys::GameStageDuration>(), "game_stage_duration", Kind::Long},
        {&GetParameterType<Keys::AppAdBid>(), "app_ad_bid_usd", Kind::Float},
        {&GetParameterType<Keys::AppIAPPrice>(), "app_iap_price", Kind::Float},
        {&GetParameterType<Keys::GameDeviceScreenDPI>(), "game_device_screen_dpi", Kind::Float},
        {&GetParameterType<Keys::GameDeviceScreenSize>(), "game_device_screen_size", Kind::Float},
        {&GetParameterType<Keys::GameStageDistance>(), "game_stage_distance", Kind::Float},
        {&GetParameterType<Keys::GameStageProgression>(), "game_stage_progression", Kind::Float},
        {&GetParameterType<Keys::AppAdPublisherRevenue>(), "app_ad_publisher_revenue", Kind::Double},
        {&GetParameterType<Keys::GameStageRewardUsed>(), "game_stage_reward_used", Kind::Bool},
    };
    return rows;
}

// Uses EXPECT and not ASSERT, so one wrong row does not hide the others: a single run reports
// every mismatch in the table.
TEST(AnalyticParameterTypesTest, EveryTypeNamesItsKeyAndDeclaredType) {
    for (const Row& row : Vocabulary()) {
        // On failure this prints both texts, which already names the row. Name() has to return a
        // string class for this to compare text, because EXPECT_EQ on two plain char pointers
        // compares addresses.
        EXPECT_EQ(row.type->Name(), row.key);
        // The key is added to the message because two differing kinds alone would not tell which
        // row failed.
        EXPECT_EQ(row.type->Type(), row.kind) << row.key;
    }
}

// Guards what the row-by-row test cannot see: a row listed twice, or one left out, still matches
// its own key and kind but changes the totals here.
TEST(AnalyticParameterTypesTest, NinetyThreeDistinctKeysByDeclaredType) {
    // A set keeps one copy of equal keys, so two types sharing a key make it smaller than the
    // table.
    std::set<std::string> keys;
    std::map<Kind, int> perKind;
    for (const Row& row : Vocabulary()) {
        keys.insert(std::string(row.type->Name()));
        // The first row of a kind creates its counter at zero and then raises it to one, so a kind
        // without rows has no entry at all.
        ++perKind[row.type->Type()];
    }
    // Checked apart from the distinct keys: a repeated row gives 94 rows but still 93 keys, while
    // two types with one key give 93 rows and 92 keys.
    EXPECT_EQ(Vocabulary().size(), 93u);
    EXPECT_EQ(keys.size(), 93u);
    // The counts add up to the table size: 58 + 20 + 7 + 6 + 1 + 1 = 93. A new row must raise one
    // of them together with both totals above.
    const std::map<Kind, int> expected = {{Kind::String, 58}, {Kind::Int, 20}, {Kind::Long, 7},
                                          {Kind::Float, 6},   {Kind::Double, 1}, {Kind::Bool, 1}};
    // Map equality compares the kinds as well as the counts, so a row of a kind not listed above
    // fails too, and so does a type moved from one kind to another while the total stays 93.
    EXPECT_EQ(perKind, expected);
}

// Covers identity in three steps: the same type gives the same address, two types give different
// ones, and no two rows of the table share one.
TEST(AnalyticParameterTypesTest, OneSharedInstancePerType) {
    // Two separate calls must yield one address; a function that built a new object for each call
    // would fail here.
    EXPECT_EQ(&GetParameterType<Keys::AppAdBid>(), &GetParameterType<Keys::AppAdBid>());
    // Both are string parameters, so this shows that instances are kept per parameter type and not
    // per value kind.
    EXPECT_NE(&GetParameterType<Keys::AppAdGroupName>(), &GetParameterType<Keys::AppAdGroupType>());
    // Ordered by pointer value, so only rows with the very same instance collapse into one entry,
    // whatever their keys are.
    std::set<const BaseParameterType*> instances;
    for (const Row& row : Vocabulary()) instances.insert(row.type);
    // Equals the number of rows, which extends the pair check above to the whole table; a row
    // pasted without changing its type would leave 92.
    EXPECT_EQ(instances.size(), 93u);
}

}  // namespace
