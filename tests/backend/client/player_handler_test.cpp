// The player handler over the loopback back end: creation on a first start
// (identity saved before NewPlayer), a fetch on later starts, the advertising
// id and push token kept current, segment ids from the extra data; and the
// consent request and records.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/http/server_address.h"
#include "backend/events/server_events.h"
#include "backend/client/server_module.h"
#include "backend/services/gdpr/gdpr_consent_record.h"
#include "backend/services/gdpr/gdpr_server.h"
#include "backend/services/player/player.h"
#include "core/device/app_delegate_blarevox.h"
#include "core/device/device_settings_manager.h"
#include "engine/game_object.h"
#include "core/facade/kestrun.h"
#include "core/utils/encryption.h"
#include "platform/device/advertising_id.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Events::ServerEvents;
using TestSupport::BackendRequest;

// Each test consists of one or more runs of the application: StartRun builds the client, and
// NextRun tears it down and builds it again while the loopback back end keeps running with its
// players. That is how a second run can find the player the first one created. The two event
// counters describe the current run only.
class PlayerHandlerTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a back
        // end that did not start.
        ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(m_backend));
    }
    void TearDown() override {
        // The module goes first, while the back end and the services of the base fixture are still
        // up.
        m_module.reset();
        m_backend.Stop();
        ServiceTest::TearDown();
    }
    // One run of the application: the client with its player handler.
    void StartRun() {
        // Without this reset, AwaitPlayer in a second run would return at once on the first run's
        // count.
        m_newPlayers = m_gotPlayers = 0;
        // Both listeners are in place before StartPlayerHandler, so an event raised early in the
        // start is still counted. This one reads m_module, which is assigned below before the
        // handler starts.
        ServerEvents::NewPlayer.Subscribe([this](const ServerEvents::PlayerPtr& p) {
            ++m_newPlayers;
            // Taken inside the callback: an id saved only after the event would show up as a
            // mismatch, while a read at the end of the test would not notice the wrong order.
            m_idAtNewPlayer = m_module->GetPlayerID();
            m_eventPlayer = p;
        });
        ServerEvents::GotPlayer.Subscribe([this](const ServerEvents::PlayerPtr& p) {
            ++m_gotPlayers;
            m_eventPlayer = p;
        });
        // The device's language comes through the core access, as at start-up.
        Engine::GameObject* device = Engine::GameObject::Create("DeviceSettingsManager");
        SVCore::Kestrun::InitialiseCoreKestrun(nullptr, nullptr,
                                               device->AddComponent<SVCore::DeviceSettingsManager>());
        SVCore::Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_records);
        m_module = std::make_unique<SVServer::ServerModule>(nullptr);
        SVCore::Kestrun::InitialiseServerKestrun(m_module.get());
        // The start comes last because creating a player draws on what was registered above: the
        // device's language for the locale, and the analytics doubles for the user id and the
        // player_created record.
        m_module->StartPlayerHandler();
    }
    void NextRun() {
        // The old module is gone before Restart, and the request log is emptied before the new run
        // starts, so Seen then reports the new run alone.
        m_module.reset();
        Restart();
        m_backend.ClearRequests();
        StartRun();
    }
    // The ten-second bound turns a condition that never holds into a failed assertion in the
    // calling test instead of a hang.
    bool RunUntil(const std::function<bool()>& condition) {
        return TestSupport::PumpFramesUntil(driver, condition, std::chrono::seconds(10));
    }
    // Either event ends the wait; the tests then read the two counters to tell a creation from a
    // fetch.
    bool AwaitPlayer() {
        return RunUntil([this] { return m_newPlayers + m_gotPlayers > 0; });
    }
    // The path is matched as a prefix: "/users" also finds "/users/<id>", while "/users/" leaves
    // out the bare "/users" of a creation. The requests are copied, so clearing the back end's log
    // later does not touch the result.
    std::vector<BackendRequest> Seen(const std::string& method, const std::string& pathPrefix) const {
        std::vector<BackendRequest> out;
        for (const auto& r : m_backend.Requests())
            if (r.method == method && r.path.rfind(pathPrefix, 0) == 0) out.push_back(r);
        return out;
    }
    // Gives an empty table when the request data is no table, or when "args" is absent or is not a
    // table itself.
    static JsonTable ArgsOf(const BackendRequest& request) {
        const JsonValue data = request.RequestData();
        const JsonValue* args = data.IsTable() ? data.AsTable().Find("args") : nullptr;
        return args && args->IsTable() ? args->AsTable() : JsonTable{};
    }
    // Player updates waiting in the queue or already seen by the back end.
    size_t QueuedPlayerUpdates() {
        size_t queued = 0;
        // The queue holds the bare endpoint "users", while the back end sees the path
        // "/users/<id>", so the two places need different matches.
        for (const auto& item : m_module->GetServer().GetRequestQueue().Items())
            if (item->request.method == "PUT" && item->request.endpoint == std::string("users")) ++queued;
        return queued;
    }
    // Player updates waiting in the queue or already seen by the back end
    // (after the queue let go of the ones that were answered).
    size_t PlayerUpdates() {
        const size_t seen = Seen("PUT", "/users/").size();
        // An answered update can stay in the queue for a while and would then be counted in both
        // places: one update seen and still queued gives 1 + 1 = 2, but 0 + 1 = 1 once the queue
        // has let go of it. With nothing seen there is no wait, and the queue is counted as it
        // stands.
        if (seen > 0) RunUntil([this] { return QueuedPlayerUpdates() == 0; });
        return QueuedPlayerUpdates() + Seen("PUT", "/users/").size();
    }
    // A parsed number may be held as an int or as a long, and both are accepted. The pointer must
    // not be null.
    static int64_t Number(const JsonValue* v) { return v->IsInt() ? v->AsInt() : v->AsLong(); }
    // The reference belongs to the current module and must not be kept across NextRun.
    SVServer::Player::PlayerHandler& Handler() { return *m_module->GetPlayerHandler(); }

    TestSupport::LoopbackBackend m_backend;
    TestSupport::RecordingAnalytics m_router;
    TestSupport::RecordingAnalyticsManager m_records;
    std::unique_ptr<SVServer::ServerModule> m_module;
    int m_newPlayers = 0;
    int m_gotPlayers = 0;
    std::string m_idAtNewPlayer;
    // Set by both events, so it holds the record of whichever came last.
    ServerEvents::PlayerPtr m_eventPlayer;
};

TEST_F(PlayerHandlerTest, FirstStartCreatesThePlayerAndSavesItsIdentityBeforeNewPlayer) {
    StartRun();
    ASSERT_TRUE(AwaitPlayer());
    const auto creations = Seen("POST", "/users");
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_TRUE(creations[0].payload.Contains("locale"));
    EXPECT_TRUE(creations[0].payload.Contains("vendor_id"));
    EXPECT_FALSE(creations[0].payload.Contains("client_ab_groups")) << "no client test was assigned";
    EXPECT_FALSE(creations[0].requestDataHash.has_value());
    EXPECT_EQ(m_newPlayers, 1);
    EXPECT_EQ(m_gotPlayers, 0);
    ASSERT_EQ(m_backend.Players().size(), 1u);
    // Compares the id read during the event with the one the back end gave out.
    EXPECT_EQ(m_idAtNewPlayer, m_backend.Players()[0].id) << "NewPlayer listeners see the saved id";
    ASSERT_NE(Handler().GetPlayer(), nullptr);
    EXPECT_EQ(Handler().GetPlayer(), m_eventPlayer);
}

TEST_F(PlayerHandlerTest, LaterStartsFetchTheSamePlayerWithoutCreatingAnother) {
    StartRun();
    ASSERT_TRUE(AwaitPlayer());
    // Kept in a local before NextRun replaces the module, so the second run can be compared with
    // the first.
    const std::string id = m_module->GetPlayerID();
    NextRun();
    ASSERT_TRUE(AwaitPlayer());
    EXPECT_TRUE(Seen("POST", "/users").empty());
    const auto fetches = Seen("GET", "/users/" + id);
    ASSERT_EQ(fetches.size(), 1u);
    // The fetch names the player twice: in the path and as the only element of "player_ids".
    EXPECT_EQ(MemberOf(ArgsOf(fetches[0]), "player_ids").AsList(), (JsonList{JsonValue(id)}));
    EXPECT_EQ(m_gotPlayers, 1);
    EXPECT_EQ(m_newPlayers, 0);
    EXPECT_EQ(m_backend.Players().size(), 1u);
    EXPECT_EQ(m_module->GetPlayerID(), id);
}

TEST_F(PlayerHandlerTest, AdvertisingIdIsSentHashedOncePerRunOnlyWhenTrackedAndChanged) {
    struct Case {
        const char* name;
        bool tracking;
        int expectedUpdates;
    };
    // The cases build on each other. With tracking off, the first run creates the player and sends
    // no id; the second run fetches that same player, whose record still lacks the id, so one
    // update is due.
    for (const Case& c : {Case{"tracking off", false, 0}, Case{"tracking on", true, 1}}) {
        SCOPED_TRACE(c.name);
        Platform::AdvertisingId::SetAnswer("ab-cd-ef", c.tracking);
        Platform::AdvertisingId::SetDeferred(true);
        if (m_module) NextRun(); else StartRun();
        ASSERT_TRUE(AwaitPlayer());
        EXPECT_EQ(Platform::AdvertisingId::AnswerPending(), 1) << "asked once, after the first record";
        // In the second case the fetch has already raised GotPlayer, so the count stands at 1 and
        // the update's answer has to take it to 2.
        const int gotBefore = m_gotPlayers;
        ASSERT_EQ(static_cast<int>(PlayerUpdates()), c.expectedUpdates);
        if (c.expectedUpdates > 0) {
            ASSERT_TRUE(RunUntil([&] { return m_gotPlayers > gotBefore; }));
        }
        const auto updates = Seen("PUT", "/users/");
        ASSERT_EQ(static_cast<int>(updates.size()), c.expectedUpdates);
        if (!updates.empty()) {
            // The id is put in upper case before hashing: "ab-cd-ef" from the device must arrive
            // as the MD5 of "AB-CD-EF".
            const std::string hashed = SVCore::Utils::Encryption::CalculateMD5Hash("AB-CD-EF");
            EXPECT_EQ(MemberOf(ArgsOf(updates[0]), "advertising_id").AsString(), hashed);
            EXPECT_EQ(Handler().GetPlayer()->advertisingID, std::optional<std::string>(hashed));
        }
    }
    // The stored id now equals the hash: the next run sends nothing.
    NextRun();
    ASSERT_TRUE(AwaitPlayer());
    // The id is asked for again in this run; it is the comparison with the stored hash that holds
    // the update back.
    EXPECT_EQ(Platform::AdvertisingId::AnswerPending(), 1);
    EXPECT_EQ(PlayerUpdates(), 0u);
}

TEST_F(PlayerHandlerTest, PushTokenBeforeARecordIsDroppedAfterItSentOnceWhenItDiffers) {
    StartRun();
    // No frame has been pumped since StartRun, so no player record has arrived yet.
    SVCore::AppDelegateBlarevox::RegisteredForRemoteNotifications.Raise("early");
    ASSERT_TRUE(AwaitPlayer());
    EXPECT_EQ(PlayerUpdates(), 0u) << "no record to compare with";
    SVCore::AppDelegateBlarevox::RegisteredForRemoteNotifications.Raise("token-1");
    // A first start raises NewPlayer, so the first GotPlayer here can only come from the update's
    // answer, which brings the record with the new token.
    ASSERT_TRUE(RunUntil([&] { return m_gotPlayers == 1; }));
    const auto updates = Seen("PUT", "/users/");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(MemberOf(ArgsOf(updates[0]), "push_notification_token").AsString(), "token-1");
    SVCore::AppDelegateBlarevox::RegisteredForRemoteNotifications.Raise("token-1");
    // The request log was not cleared, so 1 is the earlier update; a repeated send would make it
    // 2.
    EXPECT_EQ(PlayerUpdates(), 1u) << "the record holds the token now";
}

TEST_F(PlayerHandlerTest, SegmentIdsOfTheExtraDataAreKept) {
    StartRun();
    // Extra data without "segment_ids" leaves the ids unset rather than empty. The event is raised
    // directly, so no player has to be awaited.
    ServerEvents::SendExtraDataEvent(JsonTable{{"other", 1}});
    EXPECT_FALSE(Handler().GetSegmentIDs().has_value());
    ServerEvents::SendExtraDataEvent(JsonTable{{"segment_ids", JsonList{JsonValue("s1"), JsonValue("s2")}}});
    ASSERT_TRUE(Handler().GetSegmentIDs().has_value());
    EXPECT_EQ(*Handler().GetSegmentIDs(), (std::vector<std::string>{"s1", "s2"}));
}

// An unset country means the record must lack that key altogether, while segments is the list
// joined by commas: "s1" and "s2" give "s1,s2", and no ids give an empty text.
struct PlayerCreatedCase {
    const char* name;
    JsonTable recordMembers;  // of the new player's record
    JsonTable extraData;      // of the creation answer
    std::optional<std::string> country;
    std::string segments;
};

class PlayerCreatedRecordTest : public PlayerHandlerTest, public ::testing::WithParamInterface<PlayerCreatedCase> {};

TEST_P(PlayerCreatedRecordTest, CreationSendsTheRecordAndAFetchDoesNot) {
    const PlayerCreatedCase& c = GetParam();
    // Has to precede StartRun, because the player is created from this template during that run.
    m_backend.SetNewPlayerTemplate(c.recordMembers, c.extraData);
    StartRun();
    ASSERT_TRUE(AwaitPlayer());
    ASSERT_EQ(m_newPlayers, 1);
    const auto records = m_records.SentNamed("player_created");
    ASSERT_EQ(records.size(), 1u);
    const JsonTable& data = records[0].data;
    EXPECT_EQ(MemberOf(data, "game_device_platform").AsString(), "android");
    // Looked up with Find because absence is a valid outcome here, shown as a null pointer.
    const JsonValue* country = data.Find("game_device_country");
    if (c.country) {
        ASSERT_NE(country, nullptr);
        EXPECT_EQ(country->AsString(), *c.country);
    } else {
        EXPECT_EQ(country, nullptr) << "no country code is recorded when it is empty";
    }
    EXPECT_EQ(MemberOf(data, "game_segment_id").AsString(), c.segments);
    ASSERT_EQ(m_router.userIds.size(), 1u);
    EXPECT_EQ(m_router.userIds[0], m_module->GetPlayerID()) << "the saved id reached analytics";

    // A later start fetches the player: no record.
    m_records.sent.clear();
    // The analytics doubles belong to the fixture and outlive the run, so the first run's record
    // had to be cleared for the check below to mean anything.
    NextRun();
    ASSERT_TRUE(AwaitPlayer());
    EXPECT_EQ(m_gotPlayers, 1);
    EXPECT_TRUE(m_records.SentNamed("player_created").empty());
}

// The names become part of the test names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Answers, PlayerCreatedRecordTest,
    ::testing::Values(PlayerCreatedCase{"CountryAndSegments", JsonTable{{"country", "GB"}},
                                        JsonTable{{"segment_ids", JsonList{JsonValue("s1"), JsonValue("s2")}}}, "GB",
                                        "s1,s2"},
                      PlayerCreatedCase{"Neither", JsonTable{}, JsonTable{}, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<PlayerCreatedCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerHandlerTest, ConsentAnswerGoesOutAsOneElementOnGdprConsent) {
    StartRun();
    ASSERT_TRUE(AwaitPlayer());
    // Drops the traffic of the player's creation, so that what follows concerns the consent alone.
    m_backend.ClearRequests();
    SVServer::Requests::GDPRServer gdpr;
    gdpr.UpdateGDPRAgreed("v3", false, 1234567);
    ASSERT_TRUE(RunUntil([&] { return !Seen("PUT", "/gdpr/consent").empty(); }));
    const JsonTable args = ArgsOf(Seen("PUT", "/gdpr/consent")[0]);
    EXPECT_EQ(Number(args.Find("limit")), 1000);
    EXPECT_EQ(MemberOf(args, "sort_by").AsString(), "new");
    const JsonList& list = MemberOf(args, "consent_list").AsList();
    ASSERT_EQ(list.size(), 1u);
    const JsonTable& element = list[0].AsTable();
    EXPECT_EQ(MemberOf(element, "consent_id").AsString(), "v3");
    // The false passed to UpdateGDPRAgreed travels as the word "refused", not as a boolean.
    EXPECT_EQ(MemberOf(element, "status").AsString(), "refused");
    EXPECT_EQ(Number(element.Find("device_time")), 1234567);
}

TEST(GDPRConsentRecordTest, EmptyConsentsStayNoneAndAnElementsFormsHoldTheSameThreeKeys) {
    SVServer::Requests::GDPRConsentRecord record;
    // An empty list is read as no consents at all, so the optional stays unset instead of holding
    // an empty vector.
    record.ParseResponse(JsonTable{{"object_id", "c1"}, {"consents", JsonList{}}}, true);
    EXPECT_FALSE(record.consents.has_value());
    SVServer::Requests::GDPRConsentRecord::Element element;
    element.consentID = std::string("device_constent");
    element.status = std::string("consented");
    element.deviceTime = 5;
    const JsonTable full = element.GenerateHashTable(false);
    const JsonTable uploadable = element.GenerateHashTable(true);
    // Looping over pointers puts both forms through the same checks without copying the tables.
    for (const JsonTable* form : {&full, &uploadable}) {
        EXPECT_EQ(form->Size(), 3u);
        EXPECT_TRUE(form->Contains("consent_id") && form->Contains("status") && form->Contains("device_time"));
    }
}

}  // namespace
