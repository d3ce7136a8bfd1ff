// Analytics records: the exact-type rule, the common and take-time keys, join
// ids of open records, and the keys and values of each record built here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analytics/player_created_schema.h"
#include "core/analytics/player_interaction_schema.h"
#include "core/analytics/player_popup_schema.h"
#include "core/analytics/reward_ad_offered_schema.h"
#include "core/facade/kestrun.h"
#include "platform/application_session.h"
#include "platform/clock.h"
#include "platform/device/device_info.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVAnalytics::PlayerCreatedSchema;
using SVAnalytics::PlayerInteractionSchema;
using SVAnalytics::PlayerPopupSchema;
using SVAnalytics::RewardAdOfferedSchema;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
namespace Keys = SVAnalytics::AnalyticParameterTypes;

// A record of a class of its own, to set any key on.
class AnyRecord : public SVAnalytics::ClosedSchema {
public:
    AnyRecord() : ClosedSchema("any") {}
};

// 8-4-4-4-12 lower-case hexadecimal digits.
bool IsGuid(const std::string& text) {
    // The length is checked first: 8+4+4+4+12 digits and four hyphens make 36, so the loop only
    // has to judge each position.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The hyphens fall after each group: 8, then 8+1+4 = 13, then 18 and 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // The position picks the test: a hyphen is required at those four places and refused
        // elsewhere. Upper-case digits fail too, so an id in that form is not accepted.
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Pins the clock, the time zone, the session id and the install id, so that the tests can compare
// the keys built from them with plain literals.
class SchemaRecordsTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The source reads m_now at each call, so a test moves time by changing the member and
        // needs no second SetNowSource.
        Platform::Clock::SetNowSource([this] { return m_now; });
        // The offset is in seconds: 5 * 3600 + 30 * 60 = 19800. The extra half hour shows that a
        // record keeps whole hours only.
        Platform::Clock::SetUtcOffsetSource([] { return int64_t{5 * 3600 + 30 * 60}; });
        Platform::ApplicationSession::SetId(4242);
        m_server.installId = "install-7";
        // The server is handed over by address and stays a member of the fixture, so a test can
        // change m_server later and the records see the change.
        SVCore::Kestrun::InitialiseServerKestrun(&m_server);
    }

    // A null result stands for an absent key. Tests that expect a key dereference the result
    // directly, and tests that expect none compare it with nullptr.
    static const JsonValue* Get(const JsonTable& table, const char* key) { return table.Find(key); }

    // Counted in milliseconds, the unit in which the records store their created and submitted
    // times.
    int64_t m_now = 1780315200000;
    TestSupport::FakeServerIdentity m_server;
};

TEST_F(SchemaRecordsTest, ValuesAreStoredOnlyWhenTheirKindIsTheDeclaredOne) {
    // One row runs its setter on a fresh record and then looks at a single key.
    struct Case {
        const char* what;
        std::function<void(AnyRecord&)> set;
        const char* key;
        // Empty means that the key must be absent from the table, which is not the same as being
        // present with a none value.
        std::optional<JsonValue> stored;
    };
    // The long and float keys appear twice, with a near kind and with the exact one, so a refusal
    // can only come from the kind. An int32_t 5 is not widened to a long, and 2.5 is exact as a
    // double and as a float, so lost precision is not the reason either.
    const std::vector<Case> cases = {
        {"int for a long key", [](AnyRecord& r) { r.SetDictValue<Keys::GameStageDuration>(int32_t{5}); },
         "game_stage_duration", std::nullopt},
        {"long for a long key", [](AnyRecord& r) { r.SetDictValue<Keys::GameStageDuration>(int64_t{5}); },
         "game_stage_duration", JsonValue(int64_t{5})},
        {"double for a float key", [](AnyRecord& r) { r.SetDictValue<Keys::GameDeviceScreenDPI>(2.5); },
         "game_device_screen_dpi", std::nullopt},
        {"float for a float key", [](AnyRecord& r) { r.SetDictValue<Keys::GameDeviceScreenDPI>(2.5f); },
         "game_device_screen_dpi", JsonValue(2.5f)},
        {"none for a text key", [](AnyRecord& r) { r.SetDictValue<Keys::AppActionType>(JsonValue()); },
         "app_action_type", std::nullopt},
        {"text for an int key", [](AnyRecord& r) { r.SetDictValue<Keys::AppActionValue>("3"); }, "app_action_value",
         std::nullopt},
        {"a later value replaces", [](AnyRecord& r) {
             // A refused value must not erase what is there: 1 is stored, 2 replaces it, and the
             // long 3 leaves the 2 in place.
             r.SetDictValue<Keys::AppActionValue>(int32_t{1});
             r.SetDictValue<Keys::AppActionValue>(int32_t{2});
             r.SetDictValue<Keys::AppActionValue>(int64_t{3});  // dropped: the 2 stays
         },
         "app_action_value", JsonValue(int32_t{2})},
    };
    for (const Case& c : cases) {
        // A new record for each row, as several rows share a key and a value left by an earlier
        // one would hide a refusal.
        AnyRecord record;
        c.set(record);
        const JsonValue* found = Get(record.GetDataDictionary(), c.key);
        if (c.stored) {
            // Asserted rather than expected, because the next line dereferences the pointer.
            ASSERT_NE(found, nullptr) << c.what;
            EXPECT_EQ(*found, *c.stored) << c.what;
        } else {
            EXPECT_EQ(found, nullptr) << c.what;
        }
    }
}

// Reading follows the same exact-type rule as writing. The stored int 9 read as a long gives 0 and
// not 9, so a caller cannot tell a wrong type from a missing key by the result alone.
TEST_F(SchemaRecordsTest, ReadingAsAnotherTypeOrAnAbsentKeyGivesZero) {
    AnyRecord record;
    record.SetDictValue<Keys::AppActionValue>(int32_t{9});
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // comma between the template arguments.
    EXPECT_EQ((record.GetDictValue<Keys::AppActionValue, int32_t>()), 9);
    EXPECT_EQ((record.GetDictValue<Keys::AppActionValue, int64_t>()), 0);
    EXPECT_EQ((record.GetDictValue<Keys::AppAdValue, int32_t>()), 0);
    EXPECT_EQ((record.GetDictValue<Keys::AppActionType, std::string>()), "");
}

TEST_F(SchemaRecordsTest, EveryRecordCarriesTheCommonKeysAndTheTakeTimeKeys) {
    // Made before the clock moves and before there is a player, to separate what is fixed at
    // construction from what is filled in when the data is taken.
    PlayerInteractionSchema record("Haptics", PlayerInteractionSchema::InteractionAction::TOGGLED, 1);
    m_now += 2500;
    m_server.playerId = "player-1";  // a player appears after the record was made
    // Taking the data adds the late keys: the submitted time is the start plus 2500, and the
    // player id is the one set a line earlier, while the created time stays at the start.
    const JsonTable data = record.GetDataHastable();
    EXPECT_EQ(*Get(data, "event_info_created"), JsonValue(int64_t{1780315200000}));
    EXPECT_EQ(*Get(data, "event_info_timezone_offset"), JsonValue(int32_t{5}));  // +5:30 gives 5
    EXPECT_EQ(*Get(data, "app_session_id"), JsonValue(int64_t{4242}));
    EXPECT_EQ(*Get(data, "game_info_id"), JsonValue("vantrel"));
    EXPECT_EQ(*Get(data, "app_install_id"), JsonValue("install-7"));
    // The fixture does not set a vendor id, so the test can ask only that one is present and not
    // empty.
    ASSERT_NE(Get(data, "game_vendor_id"), nullptr);
    EXPECT_FALSE(Get(data, "game_vendor_id")->AsString().empty());
    EXPECT_EQ(*Get(data, "game_player_id"), JsonValue("player-1"));
    EXPECT_EQ(*Get(data, "event_info_type"), JsonValue("player_interaction"));
    EXPECT_EQ(*Get(data, "event_info_submitted"), JsonValue(int64_t{1780315202500}));
    EXPECT_EQ(Get(data, "event_join_id"), nullptr);  // a closed record has none
}

TEST_F(SchemaRecordsTest, InteractionRecordsNameTheActionAsDeclared) {
    using Action = PlayerInteractionSchema::InteractionAction;
    // The stored text is the enumerator's own spelling, so renaming an enumerator or its text
    // changes what is recorded.
    const std::vector<std::pair<Action, const char*>> actions = {
        {Action::TOGGLED, "TOGGLED"}, {Action::COLLECT, "COLLECT"}, {Action::DOUBLE, "DOUBLE"},
        {Action::TRIPLE, "TRIPLE"},   {Action::ACCEPT, "ACCEPT"},   {Action::DECLINE, "DECLINE"},
        {Action::CORRECT, "CORRECT"}, {Action::WRONG, "WRONG"},     {Action::NONE, "NONE"},
    };
    for (const auto& [action, name] : actions) {
        // The negative value shows that the number is stored as given, without a lower limit.
        PlayerInteractionSchema record("Audio SFX", action, -4);
        const JsonTable& data = record.GetDataDictionary();
        EXPECT_EQ(record.EventName(), "player_interaction");
        EXPECT_EQ(*Get(data, "app_action_context"), JsonValue("Audio SFX"));
        EXPECT_EQ(*Get(data, "app_action_type"), JsonValue(name));
        EXPECT_EQ(*Get(data, "app_action_value"), JsonValue(int32_t{-4}));
    }
    // A value outside the listed enumerators falls back to its number as text.
    EXPECT_EQ(PlayerInteractionSchema::ActionName(static_cast<Action>(42)), "42");
}

// The close type counts as set only once it holds text: setting an empty one leaves
// HasSetCloseType false, and "Purchase" turns it true.
TEST_F(SchemaRecordsTest, PopUpRecordKnowsItsTypeAndWhetherItsCloseTypeIsSet) {
    PlayerPopupSchema record("SVRating::UI::RatePopUp");
    EXPECT_EQ(record.EventName(), "player_popup");
    EXPECT_FALSE(record.HasSetCloseType());
    record.SetCloseType("");
    EXPECT_FALSE(record.HasSetCloseType());
    record.SetCloseType("Purchase");
    record.SetValue(3);
    EXPECT_TRUE(record.HasSetCloseType());
    const JsonTable& data = record.GetDataDictionary();
    EXPECT_EQ(*Get(data, "app_action_type"), JsonValue("SVRating::UI::RatePopUp"));
    EXPECT_EQ(*Get(data, "app_action_context"), JsonValue("Purchase"));
    EXPECT_EQ(*Get(data, "app_action_value"), JsonValue(int32_t{3}));
    // A pop-up record made without a type leaves the key out instead of storing an empty text.
    EXPECT_EQ(Get(PlayerPopupSchema().GetDataDictionary(), "app_action_type"), nullptr);
}

// The join id belongs to the class and not to the record. SetAsNewInstance renews it for the whole
// class, and a record picks up the current one each time its data is taken.
TEST_F(SchemaRecordsTest, OpenRecordsOfAClassCarryTheJoinIdOfTheirClassLastNewInstance) {
    // Has to come before the first SetAsNewInstance of this test, and needs the class to start
    // without an id.
    PlayerPopupSchema neverRenewed;
    EXPECT_EQ(Get(neverRenewed.GetDataDictionary(), "event_join_id"), nullptr);

    PlayerPopupSchema first("A");
    first.SetAsNewInstance();
    const JsonValue* firstId = Get(first.GetDataDictionary(), "event_join_id");
    ASSERT_NE(firstId, nullptr);
    EXPECT_TRUE(IsGuid(firstId->AsString())) << firstId->AsString();
    // Copied out, because taking the data of this same record again further down gives a different
    // id.
    const std::string chainOfFirst = firstId->AsString();

    PlayerPopupSchema joiner;  // made without renewing: joins the chain of the first
    EXPECT_EQ(Get(joiner.GetDataDictionary(), "event_join_id")->AsString(), chainOfFirst);

    PlayerPopupSchema second("B");
    second.SetAsNewInstance();
    const std::string chainOfSecond = Get(second.GetDataDictionary(), "event_join_id")->AsString();
    EXPECT_NE(chainOfSecond, chainOfFirst);
    // The first, taken again, now carries the class's new id.
    EXPECT_EQ(Get(first.GetDataDictionary(), "event_join_id")->AsString(), chainOfSecond);
}

TEST_F(SchemaRecordsTest, RewardAdOfferedCountsFromZeroAndNeverCarriesAJoinId) {
    RewardAdOfferedSchema record;
    EXPECT_EQ(record.EventName(), "ad_reward_offered");
    EXPECT_EQ(record.OfferedCount(), 0);
    // The record only stores the count. The caller reads it, adds one and writes it back.
    record.SetOfferedCount(record.OfferedCount() + 1);
    // On a pop-up record this call would start a new chain; here it must leave event_join_id
    // absent.
    record.SetAsNewInstance();
    const JsonTable& data = record.GetDataDictionary();
    EXPECT_EQ(record.OfferedCount(), 1);
    EXPECT_EQ(*Get(data, "app_ad_value"), JsonValue(int32_t{1}));
    EXPECT_EQ(Get(data, "event_join_id"), nullptr);
}

TEST_F(SchemaRecordsTest, PlayerCreatedDescribesTheDevice) {
    Platform::DeviceInfo::SetModel("Pixel 9");
    Platform::DeviceInfo::SetOperatingSystem("Android OS 15");
    Platform::DeviceInfo::SetProcessorType("ARM64");
    Platform::DeviceInfo::SetSystemMemoryMegabytes(7680);
    Platform::DeviceInfo::SetScreen(1080, 1920, 420.0f);
    PlayerCreatedSchema record("GB", {"a", "b"});
    const JsonTable& data = record.GetDataDictionary();
    EXPECT_EQ(record.EventName(), "player_created");
    EXPECT_EQ(*Get(data, "game_device_platform"), JsonValue("android"));
    // The test sets neither the platform nor the version, so these two literals have to follow the
    // code that supplies them.
    EXPECT_EQ(*Get(data, "game_device_version"), JsonValue("1.1.3.2185"));
    EXPECT_EQ(*Get(data, "game_device_model"), JsonValue("Pixel 9"));
    EXPECT_EQ(*Get(data, "game_device_os"), JsonValue("Android OS 15"));
    EXPECT_EQ(*Get(data, "game_device_processor_type"), JsonValue("ARM64"));
    EXPECT_EQ(*Get(data, "game_device_system_memory"), JsonValue(int32_t{7680}));
    EXPECT_EQ(*Get(data, "game_device_screen_width"), JsonValue(int32_t{1080}));
    EXPECT_EQ(*Get(data, "game_device_screen_height"), JsonValue(int32_t{1920}));
    EXPECT_EQ(*Get(data, "game_device_screen_dpi"), JsonValue(420.0f));
    EXPECT_EQ(*Get(data, "game_device_country"), JsonValue("GB"));
    // The segments are joined in the order given, with a comma and no space.
    EXPECT_EQ(*Get(data, "game_segment_id"), JsonValue("a,b"));
    EXPECT_EQ(*Get(data, "game_device_type"), JsonValue("MOBILE"));
    // The size is the screen's diagonal in inches: the root of 1080² + 1920² is about 2202.9
    // pixels, and divided by 420 that gives 5.245.
    EXPECT_NEAR(Get(data, "game_device_screen_size")->AsFloat(), 5.245f, 0.001f);
}

TEST_F(SchemaRecordsTest, PlayerCreatedScreenSizeSegmentsAndCountry) {
    struct Case {
        int32_t width, height;
        float dpi;
        float inches;
        const char* type;
    };
    // The same pixels at 200 dots per inch give 2202.9 / 200 = 11.015 and a tablet. The rows do
    // not pin the limit between the two types, only that it lies between 5.245 and 11.015. A
    // density of zero or below gives size 0 and no division.
    const std::vector<Case> screens = {
        {1080, 1920, 420.0f, 5.245f, "MOBILE"},
        {1080, 1920, 200.0f, 11.015f, "TABLET"},
        {1080, 1920, 0.0f, 0.0f, "MOBILE"},   // a device that reports no density
        {1080, 1920, -3.0f, 0.0f, "MOBILE"},
    };
    for (const Case& c : screens) {
        Platform::DeviceInfo::SetScreen(c.width, c.height, c.dpi);
        // The two empty arguments are treated differently: no segments still store an empty text,
        // while an empty country drops its key.
        PlayerCreatedSchema record("", {});
        const JsonTable& data = record.GetDataDictionary();
        EXPECT_NEAR(Get(data, "game_device_screen_size")->AsFloat(), c.inches, 0.001f) << c.dpi;
        EXPECT_EQ(*Get(data, "game_device_type"), JsonValue(c.type)) << c.dpi;
        EXPECT_EQ(*Get(data, "game_segment_id"), JsonValue(""));
        EXPECT_EQ(Get(data, "game_device_country"), nullptr);  // an empty country code is left out
    }
    // With a single segment there is no separator, neither before nor after it.
    EXPECT_EQ(*Get(PlayerCreatedSchema("", {"only"}).GetDataDictionary(), "game_segment_id"), JsonValue("only"));
}

}  // namespace
