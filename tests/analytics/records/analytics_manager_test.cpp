// The schema-record manager: closed records at once, open records by class
// and by key with their join ids, keys that count on for the whole run, the
// session records and flushes of pause, resume and quit, and providers that
// fail on their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/records/analytics_manager.h"
#include "core/analytics/gameplay/game_over_stats_schema.h"
#include "core/analytics/player_interaction_schema.h"
#include "core/analytics/player_popup_schema.h"
#include "core/analytics/reward_ad_offered_schema.h"
#include "core/facade/kestrun.h"
#include "tests/analytics/records/recording_schema_provider.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using AnalyticsTesting::RecordingSchemaProvider;
using SVAnalytics::AnalyticsManager;
using SVAnalytics::GameOverStatsSchema;
using SVAnalytics::PlayerInteractionSchema;
using SVAnalytics::PlayerPopupSchema;
using SVAnalytics::RewardAdOfferedSchema;
using Strings = std::vector<std::string>;

// Puts a real manager between the tests and a recording provider: records go in through m_manager
// and are read back from m_provider, as `calls` for the order and `sent` for the contents. The
// facade is given m_server, from which records take the player id.
class AnalyticsManagerTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::Kestrun::InitialiseServerKestrun(&m_server);
        m_provider = Register();
    }
    RecordingSchemaProvider* Register() {
        auto provider = std::make_unique<RecordingSchemaProvider>();
        // The raw pointer is taken before the move, which empties `provider`. It stays usable as
        // long as the manager keeps the provider.
        RecordingSchemaProvider* kept = provider.get();
        m_manager.RegisterProvider(std::move(provider));
        return kept;
    }
    static std::shared_ptr<PlayerPopupSchema> Popup(const char* type) {
        return std::make_shared<PlayerPopupSchema>(type);
    }
    static std::shared_ptr<SVAnalytics::ClosedSchema> Interaction() {
        return std::make_shared<PlayerInteractionSchema>("Haptics", PlayerInteractionSchema::InteractionAction::TOGGLED,
                                                         1);
    }

    TestSupport::FakeServerIdentity m_server;
    AnalyticsManager m_manager;
    RecordingSchemaProvider* m_provider = nullptr;  // owned by m_manager
};

TEST_F(AnalyticsManagerTest, InitializeRegistersNoProviderYet) {
    // A manager of its own, since the fixture's already has a provider. With none registered, the
    // calls below have nobody to reach and must simply return.
    AnalyticsManager manager;
    manager.Initialize();
    EXPECT_EQ(manager.ProviderCount(), 0u);
    manager.AddInstantEvent(Interaction());  // made and dropped
    manager.DoOnApplicationPause(true);
}

TEST_F(AnalyticsManagerTest, AProviderThatThrowsDoesNotStopTheNextOne) {
    m_provider->throws = true;
    // Registered after the failing provider, so it is reached only if the manager carries on past
    // the exception.
    RecordingSchemaProvider* second = Register();
    struct Case {
        const char* what;
        std::function<void()> call;
        Strings seen;
    };
    // No record is open in these cases, so the pause shows just the session record and the flush.
    // Resume sends a session record without a flush, and quit flushes without a session record.
    const std::vector<Case> cases = {
        {"closed record", [this] { m_manager.AddInstantEvent(Interaction()); }, {"Log(player_interaction)"}},
        {"suspension", [this] { m_manager.AppSuspendHasBegun(true); }, {"AppSuspendHasBegun(true)"}},
        {"pause", [this] { m_manager.DoOnApplicationPause(true); }, {"Log(app_session)", "FlushSession"}},
        {"resume", [this] { m_manager.DoOnApplicationPause(false); }, {"Log(app_session)"}},
        {"quit", [this] { m_manager.DoOnApplicationQuit(); }, {"FlushSession"}},
    };
    for (const Case& c : cases) {
        // Without this the calls of earlier cases would pile up and each comparison would have to
        // list them too.
        second->calls.clear();
        c.call();
        EXPECT_EQ(second->calls, c.seen) << c.what;
    }
}

TEST_F(AnalyticsManagerTest, ASecondOpenRecordOfAClassIsDroppedButRenewsTheJoinId) {
    auto first = Popup("First");
    m_manager.AddOpenEvent(first);
    // The join id belongs to the class, not to a record, so it is looked up by type.
    const std::string firstId = SVAnalytics::OpenSchema::JoinIdOf(typeid(PlayerPopupSchema));
    m_manager.AddOpenEvent(Popup("Second"));
    const std::string secondId = SVAnalytics::OpenSchema::JoinIdOf(typeid(PlayerPopupSchema));
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(m_manager.GetOpenEvent<PlayerPopupSchema>(), first);
    EXPECT_EQ(m_manager.GetOpenOrJoinEvent<PlayerPopupSchema>(), first);

    m_manager.CloseOpenEvent<PlayerPopupSchema>();
    // The size of 1 below holds only if this second close sends nothing.
    m_manager.CloseOpenEvent<PlayerPopupSchema>();  // nothing left to close
    ASSERT_EQ(m_provider->sent.size(), 1u);
    EXPECT_EQ(m_provider->TextOf(0, "app_action_type"), "First");
    // The first record goes out with the id renewed by the second, dropped one: the id is taken
    // from the class when the record is sent, not fixed when it is opened.
    EXPECT_EQ(m_provider->TextOf(0, "event_join_id"), secondId);
    EXPECT_EQ(m_manager.GetOpenEvent<PlayerPopupSchema>(), nullptr);

    // Joined when none is open: a new record in the chain of the last one.
    auto joined = m_manager.GetOpenOrJoinEvent<PlayerPopupSchema>();
    ASSERT_NE(joined, nullptr);
    EXPECT_NE(joined, first);
    m_manager.CloseOpenEvent<PlayerPopupSchema>();
    ASSERT_EQ(m_provider->sent.size(), 2u);
    // The record made by the join was never given a type, so TextOf finds no text and gives
    // "(none)".
    EXPECT_EQ(m_provider->TextOf(1, "app_action_type"), "(none)");
    // Joining does not renew the id. That is what ties this record to the one closed before it.
    EXPECT_EQ(m_provider->TextOf(1, "event_join_id"), secondId);
}

TEST_F(AnalyticsManagerTest, KeysCountOnAfterAFlush) {
    // Keys start at 0 and go up by one for each keyed record.
    for (int32_t expected : {0, 1, 2}) EXPECT_EQ(m_manager.AddOpenEventWithKey(Popup("P")), expected);
    m_manager.FlushSession();
    EXPECT_EQ(m_provider->SentNamed("player_popup").size(), 3u);
    // The flush sends and removes the keyed records but leaves the counter alone. A key kept from
    // before the flush therefore finds nothing and can never reach a later record, as the next one
    // gets 3.
    EXPECT_EQ(m_manager.GetOpenEventWithKey<PlayerPopupSchema>(1), nullptr);
    EXPECT_EQ(m_manager.AddOpenEventWithKey(Popup("P")), 3);
}

TEST_F(AnalyticsManagerTest, AKeyTakenByAGetOrJoinIsSkippedOnce) {
    // A get-or-join under a key not handed out yet takes it.
    auto early = m_manager.GetOpenOrJoinEventWithKey<PlayerPopupSchema>(0);
    ASSERT_NE(early, nullptr);
    // The counter still stands at 0, which `early` now occupies, so this record is dropped and -1
    // returned. The counter moves on all the same, which is why the next call gets 1.
    EXPECT_EQ(m_manager.AddOpenEventWithKey(Popup("Dropped")), -1);
    EXPECT_EQ(m_manager.AddOpenEventWithKey(Popup("Kept")), 1);  // not -1 for the rest of the run
    EXPECT_EQ(m_manager.AddOpenEventWithKey(Popup("Next")), 2);
    EXPECT_EQ(m_manager.GetOpenEventWithKey<PlayerPopupSchema>(0), early);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma between the template arguments.
    EXPECT_EQ((m_manager.GetOpenEventWithKey<PlayerPopupSchema>(1)->GetDictValue<
                  SVAnalytics::AnalyticParameterTypes::AppActionType, std::string>()),
              "Kept");
}

TEST_F(AnalyticsManagerTest, KeyedRecordsAreClosedOnlyAsTheirOwnClass) {
    const int32_t key = m_manager.AddOpenEventWithKey(Popup("P"));
    // A key found under another class counts as no match. Get-or-join must not fill the gap
    // either, or it would replace the pop-up record that is still open.
    EXPECT_EQ(m_manager.GetOpenEventWithKey<GameOverStatsSchema>(key), nullptr);
    EXPECT_EQ(m_manager.GetOpenOrJoinEventWithKey<GameOverStatsSchema>(key), nullptr);  // nothing made over it
    // A close with the wrong class does nothing and leaves the record open, so the right class can
    // still close it below.
    m_manager.CloseOpenEventWithKey<GameOverStatsSchema>(key);
    EXPECT_TRUE(m_provider->sent.empty());
    m_manager.CloseOpenEventWithKey<PlayerPopupSchema>(key);
    EXPECT_EQ(m_provider->SentNamed("player_popup").size(), 1u);
    // The key is spent after the first close, and the number sent stays at 1.
    m_manager.CloseOpenEventWithKey<PlayerPopupSchema>(key);
    EXPECT_EQ(m_provider->sent.size(), 1u);
}

TEST_F(AnalyticsManagerTest, PauseSendsSessionEndAndEveryOpenRecordResumeSendsSessionStart) {
    m_manager.AddOpenEvent(std::make_shared<GameOverStatsSchema>("", 1, "vault", 4));
    m_manager.AddOpenEventWithKey(Popup("A"));
    m_manager.AddOpenEventWithKey(Popup("B"));
    m_manager.DoOnApplicationPause(true);
    // The session end goes first, then the record open by class, then the keyed ones in key order,
    // and the flush last, so that providers flush with everything already in hand.
    EXPECT_EQ(m_provider->calls, (Strings{"Log(app_session)", "Log(game_over_stats)", "Log(player_popup)",
                                          "Log(player_popup)", "FlushSession"}));
    EXPECT_EQ(m_provider->TextOf(0, "app_action_context"), "ENDED");
    EXPECT_EQ(m_provider->TextOf(2, "app_action_type"), "A");
    EXPECT_EQ(m_provider->TextOf(3, "app_action_type"), "B");
    EXPECT_EQ(m_manager.GetOpenEvent<GameOverStatsSchema>(), nullptr);

    m_provider->calls.clear();
    m_manager.DoOnApplicationPause(false);
    EXPECT_EQ(m_provider->calls, Strings{"Log(app_session)"});
    // Only `calls` was cleared, not `sent`. The pause left records 0 to 3 there, so the session
    // start is record 4.
    EXPECT_EQ(m_provider->TextOf(4, "app_action_context"), "STARTED");

    m_provider->calls.clear();
    // Shows that a record opened after the resume is still sent on quit, though quit adds no
    // session record.
    m_manager.AddOpenEventWithKey(Popup("C"));
    m_manager.DoOnApplicationQuit();
    EXPECT_EQ(m_provider->calls, (Strings{"Log(player_popup)", "FlushSession"}));
}

TEST_F(AnalyticsManagerTest, RewardAdOfferedRecordsNeverCarryAJoinId) {
    m_manager.AddOpenEvent(std::make_shared<RewardAdOfferedSchema>());
    // Dropped, as one is already open. The count of 2 is then set on the first record, so two
    // records are sent in all: this first one and the one made by the get-or-join after the close.
    m_manager.AddOpenEvent(std::make_shared<RewardAdOfferedSchema>());
    m_manager.GetOpenOrJoinEvent<RewardAdOfferedSchema>()->SetOfferedCount(2);
    m_manager.CloseOpenEvent<RewardAdOfferedSchema>();
    m_manager.GetOpenOrJoinEvent<RewardAdOfferedSchema>();
    m_manager.FlushSession();
    const auto sent = m_provider->SentNamed("ad_reward_offered");
    ASSERT_EQ(sent.size(), 2u);
    // The key must be absent from the table, not present with an empty value.
    for (const auto& record : sent) EXPECT_EQ(record.data.Find("event_join_id"), nullptr);
    EXPECT_EQ(*sent[0].data.Find("app_ad_value"), SVCore::Utils::JsonValue(int32_t{2}));
}

TEST_F(AnalyticsManagerTest, ARecordMadeBeforeThePlayerExistsIsSentWithTheIdOfItsSendingTime) {
    m_manager.AddOpenEvent(std::make_shared<GameOverStatsSchema>());
    // Set while the record is already open. An id copied at creation would miss it; the record
    // sent below has to carry it.
    m_server.playerId = "player-42";
    m_manager.CloseOpenEvent<GameOverStatsSchema>();
    ASSERT_EQ(m_provider->sent.size(), 1u);
    EXPECT_EQ(m_provider->TextOf(0, "game_player_id"), "player-42");
}

TEST_F(AnalyticsManagerTest, AWrongTypedValueIsDroppedAndTheRecordStillSent) {
    auto record = std::make_shared<GameOverStatsSchema>("", 1, "vault", 4);
    m_manager.AddOpenEvent(record);
    namespace Keys = SVAnalytics::AnalyticParameterTypes;
    // Each of the three values fails to match its key's type. Nothing is converted, not even int
    // to long, so a caller has to pass the exact type or the value is missing from the record.
    record->SetDictValue<Keys::GameStageDuration>(int32_t{30});      // an int for a long key
    record->SetDictValue<Keys::GameStageDistance>(double{2.5});      // a double for a float key
    record->SetDictValue<Keys::GameStageOutcome>(SVCore::Utils::JsonValue());  // none
    m_manager.CloseOpenEvent<GameOverStatsSchema>();
    ASSERT_EQ(m_provider->sent.size(), 1u);
    const auto& data = m_provider->sent[0].data;
    EXPECT_EQ(data.Find("game_stage_duration"), nullptr);
    EXPECT_EQ(data.Find("game_stage_distance"), nullptr);
    EXPECT_EQ(data.Find("game_stage_outcome"), nullptr);
    // The stage id given at construction is still there, so a refused value costs its own key and
    // nothing else.
    EXPECT_EQ(m_provider->TextOf(0, "game_stage_id"), "vault");
}

}  // namespace
