// The player requests that nothing at start-up sends, over the loopback back
// end: the acquisition update (the record's full form beside the common
// arguments, reported to nobody) and the social-network authentication (the
// account's members beside the signed part, never on disk or in the log).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/cache/response_object_handler.h"
#include "backend/services/player/player.h"
#include "backend/services/player/player_server.h"
#include "backend/services/player/players_request.h"
#include "core/device/application.h"
#include "engine/log.h"
#include "platform/codec/gzip.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/backend_client_fixture.h"

namespace {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Player::Player;
using SVServer::Player::PlayerServer;
using SVServer::Player::PlayersRequest;
using SVServer::Server::ResponseHandlerPtr;
using TestSupport::BackendRequest;
using TestSupport::ScriptedAnswer;

constexpr const char* AUTHENTICATE_PATH = "/users/facebook-authenticate";

// Counts each kind of report separately, so a test can tell a delivered player from a failure, and
// Calls() can show that nothing at all was reported.
class RecordingPlayerDelegate : public PlayerServer::IDelegate {
public:
    void HandlePlayer(const std::shared_ptr<Player>& player, const ResponseHandlerPtr&) override {
        ++handled;
        // Shares ownership of the record, so a test can still read it after the answer that
        // brought it is gone.
        last = player;
    }
    void PlayerCreated(const std::shared_ptr<Player>&, const ResponseHandlerPtr&) override { ++created; }
    void Error() override { ++errors; }
    int Calls() const { return handled + created + errors; }

    int handled = 0;
    int created = 0;
    int errors = 0;
    std::shared_ptr<Player> last;
};

class PlayerRequestsTest : public TestSupport::BackendClientTest {
protected:
    std::string PlayerId() { return Client().GetAuthPlayer().authPlayerId(); }
    // Runs until the back end answered `count` requests on `path` and the queue let go of them.
    bool AwaitAnswered(const std::string& path, std::size_t count) {
        // The back end has a request on record before the client has handled the answer. Waiting
        // for the queue to be empty as well means that any report to the delegate has been made by
        // the time the caller checks it.
        return RunUntil([&] { return SeenOn(path).size() >= count && Queued("users") == nullptr; });
    }
    // Only the code and the business token vary; they are the two values the tests search for
    // afterwards. The ids come from the current player, so the fixture's client has to be
    // registered before this is called.
    PlayersRequest::FBAuthOptions Account(const std::string& authCode, const std::string& businessToken) {
        const auto& auth = Client().GetAuthPlayer();
        return PlayersRequest::FBAuthOptions(PlayerId(), "fb-77", businessToken, authCode, auth.authInstallId(), "en",
                                             "vantrel", auth.authGameEditionId(),
                                             SVCore::Application::GetApplicationVersion());
    }
    // Every byte under the test's folder (store, cache files, data root), and
    // the expanded text of every gzip stream in them (cache files are framed gzip).
    std::string EverythingOnDisk() const {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir().Path())) {
            if (!entry.is_regular_file()) continue;
            // Binary mode keeps the bytes as they are on disk; a text-mode translation could
            // damage a gzip stream before it is expanded.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            all += bytes;
            // Looks for the start of a gzip header at any offset, because a frame may put other
            // bytes before the stream. The search goes on one byte after each match, so a chance
            // match inside other data cannot hide a real stream that follows.
            for (std::size_t at = bytes.find("\x1f\x8b\x08"); at != std::string::npos;
                 at = bytes.find("\x1f\x8b\x08", at + 1)) {
                const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
                // The stream's length is not known here, so all bytes up to the end of the file
                // are handed over. A match that does not expand adds nothing to the text.
                if (auto expanded = Platform::Gzip::Decompress(data, bytes.size() - at))
                    all.append(expanded->begin(), expanded->end());
            }
        }
        return all;
    }
};

TEST_F(PlayerRequestsTest, AcquisitionUpdateSendsTheWholeRecordAndReportsToNobody) {
    const std::string path = "/users/" + PlayerId();
    struct Case {
        const char* name;
        std::optional<int> status;  // scripted refusal, none: answered
    };
    RecordingPlayerDelegate delegate;
    PlayerServer server(&delegate);
    // Requests are not cleared between the rounds, so this is a running total: the first round
    // waits for one request on the path, the second for two.
    std::size_t seen = 0;
    for (const Case& c : {Case{"refused by the back end", 500}, Case{"answered", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        // Only the first round scripts an answer. The second relies on that 500 having been used
        // up, so that the back end handles the update normally.
        if (c.status) m_backend.Script(ScriptedAnswer::Status("PUT", path, *c.status));
        // The status and the source hash are left unset on purpose: the expected body below still
        // has both members, holding an empty JsonValue, so an unset field is sent rather than left
        // out.
        Player::Acquisition acquisition;
        acquisition.source = "store";
        acquisition.campaign = "spring";
        acquisition.campaignHash = "c9";
        server.UpdateAcquisition(PlayerId(), acquisition);
        ASSERT_TRUE(AwaitAnswered(path, ++seen));
        const BackendRequest put = SeenOn(path).back();
        EXPECT_EQ(put.method, "PUT");
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(put.violations.empty()) << put.violations.front();
        EXPECT_EQ(put.signature, BackendRequest::Signature::Valid);
        const JsonValue args = ArgsOf(put);
        ASSERT_TRUE(args.IsTable());
        // Every field of the record, none as null, after the common arguments.
        const JsonTable expected{{"limit", 1000},
                                 {"sort_by", "new"},
                                 {"acquisition", JsonTable{{"status", JsonValue()},
                                                           {"source", "store"},
                                                           {"source_hash", JsonValue()},
                                                           {"campaign", "spring"},
                                                           {"campaign_hash", "c9"}}}};
        EXPECT_EQ(args.AsTable(), expected);
        EXPECT_EQ(delegate.Calls(), 0) << "neither the answer nor the failure is reported";
    }
    // Only the answered update joined the player's records.
    server.GetPlayer(Client(), PlayerId());
    // The fetch shows what the back end kept. It is also the delegate's first report, so handled
    // going from 0 to 1 marks its arrival.
    ASSERT_TRUE(RunUntil([&] { return delegate.handled == 1; }));
    ASSERT_NE(delegate.last, nullptr);
    ASSERT_TRUE(delegate.last->acquisition.has_value());
    // Two updates were sent but one record is expected: the update answered with 500 must leave no
    // trace.
    ASSERT_EQ(delegate.last->acquisition->size(), 1u);
    EXPECT_EQ((*delegate.last->acquisition)[0]->source, std::optional<std::string>("store"));
    EXPECT_EQ((*delegate.last->acquisition)[0]->campaignHash, std::optional<std::string>("c9"));
}

TEST_F(PlayerRequestsTest, APlayerIdStaysOneEscapedSegmentOfItsAddress) {
    struct Case {
        std::string id;
        std::string target;  // the address as sent
    };
    // Each id would change the address if it were pasted in raw: a slash adds a segment, and a
    // lone \"..\" means the parent. The third id would lead back to the existing player if its
    // slash survived. Its dots may stay as they are, since the segment is no longer just \"..\".
    const std::vector<Case> cases = {
        {"a/b", "/users/a%2Fb"},
        {"..", "/users/%2E%2E"},
        {"../" + PlayerId(), "/users/..%2F" + PlayerId()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The wait below needs a total of exactly 3, one for each call, so the requests of the
        // previous round have to go first.
        m_backend.ClearRequests();
        RecordingPlayerDelegate delegate;
        PlayerServer server(&delegate);
        server.GetPlayer(Client(), c.id);
        server.UpdatePlayerAdvertisingID(c.id, "AD");
        server.UpdateAcquisition(c.id, Player::Acquisition());
        // Waits for the queue too, because the error count is only final once the client has dealt
        // with all three answers.
        ASSERT_TRUE(RunUntil([&] { return m_backend.RequestCount() == 3 && Queued("users") == nullptr; }));
        for (const BackendRequest& request : m_backend.Requests())
            EXPECT_EQ(request.target.substr(0, request.target.find('?')), c.target) << request.method;
        EXPECT_EQ(delegate.handled, 0) << "no other player was reached";
        EXPECT_EQ(delegate.errors, 2) << "the fetch and the update failed; the acquisition reports to nobody";
    }
}

TEST_F(PlayerRequestsTest, SocialAuthenticationSendsTheAccountBesideTheSignedPart) {
    ResponseHandlerPtr answer;
    bool failed = false;
    PlayersRequest::FacebookaAuthenticate(
        Account("auth-code-1", "business-1"), [&](const JsonTable&) { failed = true; },
        [&](const ResponseHandlerPtr& h) { answer = h; }, {});
    // Ends on either callback, so a refused request shows up at the next assertion instead of
    // running into the time limit.
    ASSERT_TRUE(RunUntil([&] { return answer || failed; }));
    ASSERT_FALSE(failed);
    const auto sent = SeenOn(AUTHENTICATE_PATH);
    ASSERT_EQ(sent.size(), 1u);
    const BackendRequest& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_TRUE(r.violations.empty()) << r.violations.front();
    EXPECT_EQ(r.signature, BackendRequest::Signature::Valid);
    EXPECT_EQ(r.code, 205);
    // The signed part holds only the common arguments; the account goes beside it.
    EXPECT_EQ(ArgsOf(r).AsTable(), (JsonTable{{"limit", 1000}, {"sort_by", "new"}}));
    // Searches the raw text in addition to the parsed arguments, so the code would be noticed in
    // any other member of the signed part as well.
    EXPECT_EQ(r.requestDataText.find("auth-code-1"), std::string::npos);
    const std::vector<std::pair<const char*, std::string>> members = {
        {"auth_player_id", PlayerId()},         {"facebook_id", "fb-77"},
        {"facebook_business_token", "business-1"}, {"facebook_auth_code", "auth-code-1"},
        {"locale", "en"},                        {"game_id", "vantrel"}};
    for (const auto& [name, value] : members) {
        const JsonValue* v = r.payload.Find(name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->AsString(), value) << name;
    }
    // Checks the effect on the back end's own record, independent of what the answer claims.
    const auto linked = m_backend.FindPlayer(PlayerId());
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->socialAccountId, "fb-77");
    const std::shared_ptr<Player> player = answer->GetHitFromIndex<Player>(0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetObjectID(), std::optional<std::string>(PlayerId()));
    EXPECT_FALSE(player->pristinePlayer);
}

TEST_F(PlayerRequestsTest, SocialAccountCodesNeverReachTheDiskOrTheLog) {
    struct Case {
        const char* name;
        std::optional<int> status;  // scripted answer of the back end
        bool pauseWhileQueued;       // the application pauses before the answer
    };
    // Created before the loop, so it covers the log of all four cases, from queueing to the final
    // pause.
    Engine::LogCapture log;
    int n = 0;
    for (const Case& c : {Case{"paused while queued", std::nullopt, true}, Case{"answered", std::nullopt, false},
                          Case{"refused", 401, false}, Case{"back end failed", 500, false}}) {
        SCOPED_TRACE(c.name);
        // A number of its own for each case ties a finding to the case that caused it. With single
        // digits no code is the beginning of another; \"-1\" would also match inside \"-10\".
        const std::string code = "auth-code-secret-" + std::to_string(++n);
        const std::string business = "business-secret-" + std::to_string(n);
        if (c.status) m_backend.Script(ScriptedAnswer::Status("POST", AUTHENTICATE_PATH, *c.status));
        bool ended = false;
        PlayersRequest::FacebookaAuthenticate(
            Account(code, business), [&](const JsonTable&) { ended = true; },
            [&](const ResponseHandlerPtr&) { ended = true; }, {});
        // No frame has run since the call, so the request is still waiting in the queue. This is
        // the moment at which a pause could write the queued account to a cache file.
        if (c.pauseWhileQueued) Client().DoOnApplicationPause(true);
        ASSERT_TRUE(RunUntil([&] { return ended && Queued("users") == nullptr; }));
        // Cache files written at pause, the store flushed.
        Client().DoOnApplicationPause(true);
        // The store has to be on disk before the search; otherwise a code still held in memory
        // would be missed and the check would prove nothing.
        ASSERT_TRUE(Platform::KeyValueStore::Default().Flush());
        const std::string disk = EverythingOnDisk();
        EXPECT_EQ(disk.find(code), std::string::npos);
        EXPECT_EQ(disk.find(business), std::string::npos);
        EXPECT_FALSE(log.Contains(code));
        EXPECT_FALSE(log.Contains(business));
    }
    // One request for each case: the pause did not stop or repeat the first, and neither the 401
    // nor the 500 led to a second attempt.
    EXPECT_EQ(SeenOn(AUTHENTICATE_PATH).size(), 4u);
}

}  // namespace
