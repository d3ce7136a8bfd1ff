// Payload and wire forms of signed requests, checked by the loopback back end
// over real HTTP: player creation, signed GET, POST and PUT, tampering, and
// signatures that follow the text actually sent.

#include <gtest/gtest.h>

#include <string>

#include "backend/auth/auth_details.h"
#include "backend/auth/auth_payload.h"
#include "backend/cache/server_cache.h"
#include "backend/cache/response_object_handler.h"
#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/model/json.h"
#include "core/utils/crypto.h"
#include "core/utils/hmac_signer.h"
#include "tests/backend/auth/auth_store_fixture.h"
#include "tests/support/frame_driver.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using SVServer::Server::AuthDetails;
using SVServer::Server::AuthPayload;
using SVServer::Server::Request;
using TestSupport::BackendRequest;
using TestSupport::LoopbackBackend;

// Builds requests from an identity and checks them twice: by looking at the payload table and
// address, and by sending them to a loopback server that checks the signature itself.
// CreateAuthPayload makes the table of members, CreateHttpRequest turns the same content into an
// address or a body, and both leave the signature in the caller's Request, which may be built
// again for a retry. In SignedRequestTest a player must be created before a signed send, because
// without a player the payload carries no signature. Its send helpers return what the server
// recorded, not what the client meant to send.
constexpr const char* VERSION = "1.4.2";

// Keeps the table's iteration order, so comparing the result with a list checks the order of the
// members as well as their presence.
std::vector<std::string> Names(const JsonTable& table) {
    std::vector<std::string> names;
    for (const auto& [name, value] : table) names.push_back(name);
    return names;
}

TEST(AuthPayloadTest, MembersInOrderAndSignatureOverTheExactText) {
    AuthDetails auth;
    auth.SetAuthInstallId("install-1");
    auth.SetAuthGameEditionId("android");
    auth.SetAuthResourceVariant("blue");

    Request request;
    request.requestData.args.Set("name", "Zoë");
    // A fixed time makes the signed text predictable, since the time is part of it.
    request.requestData.time = 1700000000000;
    request.utcOffset = -2500;

    // No player yet: no signature, no player id.
    JsonTable unsigned_ = AuthPayload::CreateAuthPayload(auth, request, "https://host:743/users", VERSION);
    EXPECT_EQ(Names(unsigned_), (std::vector<std::string>{"install_id", "game_id", "game_edition_id",
                                                          "game_edition_version", "auth_resource_variant",
                                                          "utc_offset", "request_data"}));
    EXPECT_EQ(unsigned_.Find("game_id")->AsString(), "vantrel");
    EXPECT_EQ(unsigned_.Find("game_edition_version")->AsString(), VERSION);
    EXPECT_EQ(unsigned_.Find("utc_offset")->AsLong(), -2500);
    const std::string& text = unsigned_.Find("request_data")->AsString();
    EXPECT_EQ(text, R"({"args":{"name":"Zo\u00eb"}, "time":1700000000000, "uri":"https://host:743/users"})");
    EXPECT_FALSE(request.requestHash);

    auth.SetAuthPlayerId("p1");
    auth.SetAuthCreationKey("key-1");
    JsonTable first = AuthPayload::CreateAuthPayload(auth, request, "https://host:743/users/p1", VERSION);
    EXPECT_EQ(Names(first).back(), "auth_player_id");
    std::string firstText = first.Find("request_data")->AsString();
    std::string firstHash = first.Find("request_data_hash")->AsString();
    // The expected value comes from the back end's own Sign over the text found in the payload, so
    // both sides must agree on key and bytes.
    EXPECT_EQ(firstHash, LoopbackBackend::Sign("key-1", firstText));
    EXPECT_EQ(request.requestHash, firstHash);

    // A retry to the same address: same time, same text, same signature.
    JsonTable retry = AuthPayload::CreateAuthPayload(auth, request, "https://host:743/users/p1", VERSION);
    EXPECT_EQ(retry.Find("request_data")->AsString(), firstText);
    EXPECT_EQ(retry.Find("request_data_hash")->AsString(), firstHash);

    // Another address (environment fall-back): the new text is signed again.
    JsonTable moved = AuthPayload::CreateAuthPayload(auth, request, "https://other:743/users/p1", VERSION);
    std::string movedText = moved.Find("request_data")->AsString();
    // The address is a member of the signed text. The hash kept in `request` from the earlier
    // calls therefore no longer fits and must be replaced, not reused.
    EXPECT_NE(movedText, firstText);
    EXPECT_EQ(moved.Find("request_data_hash")->AsString(), LoopbackBackend::Sign("key-1", movedText));
}

TEST(AuthPayloadTest, QueryTextEscapesEveryReservedCharacter) {
    JsonTable payload{{"a b", "x&y=z+1/?"}, {"n", int64_t{-12}}, {"none", nullptr}, {"t", true}, {"u", "é~"}};
    // A space becomes %20 and not a plus sign, é becomes its two UTF-8 bytes C3 A9, and the tilde
    // stays as it is. Null and true are written as words, numbers in decimal.
    EXPECT_EQ(AuthPayload::SerializePayload(payload), "a%20b=x%26y%3Dz%2B1%2F%3F&n=-12&none=null&t=true&u=%C3%A9~");
    EXPECT_EQ(AuthPayload::SerializePayload(JsonTable{}), "");
}

// A GET is written straight from the members; it must be the table's query
// text byte for byte, whatever the identity holds, with one signer kept
// across key changes.
TEST(AuthPayloadTest, GetAddressIsTheQueryTextOfThePayloadTable) {
    struct Identity {
        std::string playerId, creationKey, variant;
    };
    const Identity identities[] = {
        {"", "", ""},                  // no player: unsigned
        {"p1", "key-1", "blue"},
        {"p1", "key-2", ""},           // a new key for the same player
        {"p 2/é", "k\xC3\xA9y", "r&d"},  // texts that need escaping
        {"p1", "key-1", "blue"},       // back to the first key
    };
    // Lives outside both loops so that its state passes from one identity to the next; a signer
    // made anew each time could not show a key left over from the round before.
    SVCore::Utils::HMACSigner signer;
    for (const Identity& id : identities) {
        AuthDetails auth;
        auth.SetAuthInstallId("install=1+");
        auth.SetAuthGameEditionId("android");
        auth.SetAuthPlayerId(id.playerId);
        auth.SetAuthCreationKey(id.creationKey);
        auth.SetAuthResourceVariant(id.variant);
        // Covers zero, a minus sign and a number beyond 32 bits, because the direct writer formats
        // the offset without going through the table.
        for (int64_t offset : {int64_t{0}, int64_t{-2500}, int64_t{9000000000000}}) {
            Request request;
            request.requestData.args.Set("name", "Zoë & co");
            request.requestData.args.Set("ids", JsonList{JsonValue("a"), JsonValue("b")});
            request.requestData.time = 1700000000000;
            request.utcOffset = offset;
            // Taken before either call, since building a request stores the address and signature
            // in it. Both ways of building thus start from the same state.
            Request copy = request;
            const std::string prefix = "https://host:743/gadgets/g1";

            auto http = AuthPayload::CreateHttpRequest(auth, request, prefix, VERSION, signer);
            JsonTable payload = AuthPayload::CreateAuthPayload(auth, copy, prefix, VERSION);
            EXPECT_EQ(http->uri(), prefix + "?" + AuthPayload::SerializePayload(payload))
                << "player \"" << id.playerId << "\", offset " << offset;
            EXPECT_EQ(request.requestHash, copy.requestHash);
            EXPECT_EQ(request.requestData.uri, prefix);
        }
    }
}

class SignedRequestTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is sent to a
        // server that did not start.
        ASSERT_TRUE(m_backend.Start());
        m_backend.SetFixture("bank", R"({"hits":{}, "order":[]})");
        AuthPayload::NewAuthPlayer(m_auth);
    }

    // Sends `request` to <base><path> and answers the recorded server view.
    BackendRequest Send(Request& request, const std::string& path) {
        // Signs at this moment with whatever m_auth holds, so the same Request gives an unsigned
        // or a signed send depending on when it is passed in. No separator is added between base
        // address and path, so paths are given without a leading slash.
        auto http = AuthPayload::CreateHttpRequest(m_auth, request, m_backend.BaseUri() + path, VERSION);
        return SendRaw(http);
    }
    // Exactly one more request must have arrived, which makes the last recorded one the one just
    // sent and would reveal a hidden second send. The checks are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    BackendRequest SendRaw(const std::shared_ptr<HTTP::Request>& http) {
        std::size_t before = m_backend.RequestCount();
        EXPECT_TRUE(TestSupport::SendAndWait(driver, http));
        EXPECT_EQ(m_backend.RequestCount(), before + 1);
        return m_backend.Requests().back();
    }

    // Goes through creation as a client does: an unsigned POST, then the decoded answer handed to
    // SaveAuth, which fills m_auth with the new id and key. Requests built from m_auth afterwards
    // are signed.
    void CreatePlayer() {
        Request create;
        create.method = "POST";
        create.forceDoRequest = true;
        create.unAuthPayload = JsonTable{{"locale", "en"}, {"vendor_id", "vendor-9"}};
        // Built here and not through Send, because the response is read from `http` after the
        // exchange.
        auto http = AuthPayload::CreateHttpRequest(m_auth, create, m_backend.BaseUri() + "users", VERSION);
        BackendRequest seen = SendRaw(http);
        ASSERT_EQ(seen.code, 201);
        EXPECT_FALSE(seen.requestDataHash);
        EXPECT_FALSE(seen.Query("auth_player_id"));

        JsonValue answer = TestSupport::DecodeEnvelope(http->response()->Text());
        const JsonTable& resources = answer.AsTable().Find("resources")->AsTable();
        SVServer::Server::ServerCache cache;
        SVServer::Server::ResponseObjectHandler handler(resources, cache);
        ASSERT_TRUE(m_auth.SaveAuth(handler));
        ASSERT_FALSE(m_auth.authPlayerId().empty());
        // Looks the player up under the id that the client saved, so the check fails if the two
        // sides disagree about who was created.
        auto player = m_backend.FindPlayer(m_auth.authPlayerId());
        ASSERT_TRUE(player);
        EXPECT_EQ(player->installId, m_auth.authInstallId());
        EXPECT_EQ(player->locale, "en");
    }

    // SaveAuth writes to the default stores; this member puts temporary ones in place before SetUp
    // runs.
    TestSupport::AuthStores m_stores;
    LoopbackBackend m_backend;
    AuthDetails m_auth;
};

TEST_F(SignedRequestTest, CreatedPlayerSignsGetPostAndPutAndTamperingIsRefused) {
    CreatePlayer();
    const std::string id = m_auth.authPlayerId();

    // Signed GET: the payload travels as query text.
    Request get;
    get.requestData.args.Set("limit", 1000);  // the common argument of every request service
    get.requestData.args.Set("player_ids", JsonList{JsonValue(id)});
    // The ampersand would split the query if it were not escaped, and ï has to survive two layers:
    // a JSON escape inside the signed text and percent escapes around it.
    get.requestData.args.Set("note", "naïve & co");
    BackendRequest seenGet = Send(get, "users/" + id);
    EXPECT_EQ(seenGet.signature, BackendRequest::Signature::Valid) << seenGet.signatureError;
    EXPECT_EQ(seenGet.code, 200);
    for (const char* member : {"install_id", "game_id", "game_edition_id", "game_edition_version",
                               "auth_resource_variant", "utc_offset", "request_data", "request_data_hash",
                               "auth_player_id"})
        EXPECT_TRUE(seenGet.Query(member)) << member;
    EXPECT_EQ(seenGet.body, "");
    // After the server has undone the query escapes, the JSON escape must still be there, because
    // the signature was made over that form.
    EXPECT_NE(seenGet.requestDataText.find("na\\u00efve"), std::string::npos);

    // Signed POST: JSON body, player id also on the address.
    Request post;
    post.method = "POST";
    post.requestData.args.Set("limit", 1000);  // the common argument of every request service
    post.requestData.args.Set("amount", 5);
    BackendRequest seenPost = Send(post, "bank");
    EXPECT_EQ(seenPost.signature, BackendRequest::Signature::Valid) << seenPost.signatureError;
    EXPECT_EQ(seenPost.code, 200);
    EXPECT_EQ(seenPost.Query("auth_player_id").value_or(""), id);
    EXPECT_EQ(seenPost.Header("content-type").value_or(""), "application/json");
    EXPECT_EQ(seenPost.payload.Find("auth_player_id")->AsString(), id);

    // Signed PUT changes the player.
    Request put;
    put.method = "PUT";
    put.requestData.args.Set("limit", 1000);  // the common argument of every request service
    put.requestData.args.Set("country", "NZ");
    BackendRequest seenPut = Send(put, "users/" + id);
    EXPECT_EQ(seenPut.code, 203);
    // Reads the server's own record, since the status alone would not show that the argument was
    // applied.
    EXPECT_EQ(m_backend.FindPlayer(id)->record.Find("country")->AsString(), "NZ");

    // Tampered GET: one character of request_data changed after signing.
    Request tamperedGet;
    tamperedGet.requestData.args.Set("player_ids", JsonList{JsonValue(id)});
    auto signedGet = AuthPayload::CreateHttpRequest(m_auth, tamperedGet, m_backend.BaseUri() + "users/" + id, VERSION);
    std::string tamperedUri = signedGet->uri();
    auto at = tamperedUri.find("player_ids");
    ASSERT_NE(at, std::string::npos);
    // Both names have 10 characters and need no escaping, so the address and the JSON inside it
    // stay well formed. The refusal can then come only from the signature.
    tamperedUri.replace(at, 10, "player_idz");
    auto http = std::make_shared<HTTP::Request>(signedGet->method(), tamperedUri);
    BackendRequest refusedGet = SendRaw(http);
    EXPECT_EQ(refusedGet.signature, BackendRequest::Signature::Invalid);
    EXPECT_EQ(refusedGet.code, 401);
    EXPECT_EQ(TestSupport::EnvelopeCode(http->response()->Text()), 401);

    // Tampered POST body.
    Request tamperedPost;
    tamperedPost.method = "POST";
    tamperedPost.requestData.args.Set("amount", 5);
    JsonTable payload = AuthPayload::CreateAuthPayload(m_auth, tamperedPost, m_backend.BaseUri() + "bank", VERSION);
    std::string text = payload.Find("request_data")->AsString();
    // "args" comes first in the text, so the first 5 is the amount: {"amount":5} becomes
    // {"amount":500}. The payload keeps the hash made for the old text.
    text.replace(text.find("5"), 1, "500");
    payload.Set("request_data", text);
    // Adds the player id to the address by hand, as a signed POST from CreateHttpRequest has it
    // there too.
    auto body = std::make_shared<HTTP::Request>("POST", m_backend.BaseUri() + "bank?auth_player_id=" + id, payload);
    BackendRequest refusedPost = SendRaw(body);
    EXPECT_EQ(refusedPost.signature, BackendRequest::Signature::Invalid);
    EXPECT_EQ(refusedPost.code, 401);
}

TEST_F(SignedRequestTest, RequestsQueuedBeforeThePlayerAreSignedWhenSentAndFollowTheAddress) {
    // Made before the player exists; its first send comes after creation.
    Request early;
    early.method = "POST";
    early.requestData.args.Set("amount", 1);
    CreatePlayer();
    BackendRequest first = Send(early, "bank");
    EXPECT_EQ(first.signature, BackendRequest::Signature::Valid) << first.signatureError;

    // The same request sent again to another back end address (the environment
    // fell back): the server there checks the signature over the new text.
    LoopbackBackend other;
    ASSERT_TRUE(other.Start());
    // The second server needs the same player and key, or it could not check the signature at all.
    other.AddPlayer(m_auth.authPlayerId(), m_auth.authCreationKey());
    other.SetFixture("bank", R"({"hits":{}, "order":[]})");
    auto http = AuthPayload::CreateHttpRequest(m_auth, early, other.BaseUri() + "bank", VERSION);
    ASSERT_TRUE(TestSupport::SendAndWait(driver, http));
    ASSERT_EQ(other.RequestCount(), 1u);
    BackendRequest moved = other.Requests().back();
    EXPECT_EQ(moved.signature, BackendRequest::Signature::Valid) << moved.signatureError;
    EXPECT_EQ(moved.requestDataText.find(m_backend.BaseUri()), std::string::npos);
    // `early` still held the signature of its first send; this shows that building it again
    // replaced that with the one now sent.
    EXPECT_EQ(*moved.requestDataHash, *early.requestHash);

    // HEAD: same address form, no body.
    early.doHeadRequest = true;
    auto head = AuthPayload::CreateHttpRequest(m_auth, early, m_backend.BaseUri() + "bank", VERSION);
    // The request's method is still "POST", so the HEAD switch takes precedence over it.
    EXPECT_EQ(head->method(), "HEAD");
    EXPECT_FALSE(head->BodyRaw());
}

}  // namespace
