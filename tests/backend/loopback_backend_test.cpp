// The loopback back end itself, driven by a plain HTTP client: the envelope,
// player creation, signature checks, scripted answers, fixtures and shutdown.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "backend/model/json.h"
#include "core/text/percent_encoding.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using TestSupport::BackendRequest;
using TestSupport::LoopbackBackend;
using TestSupport::ScriptedAnswer;

// Names and values in a query need this, since a raw ampersand, equals sign or quote in the JSON
// text would break the query apart.
std::string Escape(std::string_view text) { return SVCore::Utils::PercentEncoding::EscapeUnreserved(text); }

// The answer document inside the envelope, or none.
JsonValue Inner(const std::string& body) {
    // The answer is encoded twice: the body is a JSON object whose "response" member is a string
    // that holds JSON itself. Decoding the body alone yields only that string. A body without such
    // a member gives a null value, which callers can test with IsTable.
    JsonValue outer = JSON::JsonDecode(body);
    if (!outer.IsTable()) return {};
    const JsonValue* response = outer.AsTable().Find("response");
    if (!response || !response->IsString()) return {};
    return JSON::JsonDecode(response->AsString());
}

// Reads the code the answer document carries under "status", which is separate from the HTTP
// status of the response.
int CodeOf(const JsonValue& inner) { return MemberOf(MemberOf(inner.AsTable(), "status").AsTable(), "code").AsInt(); }

// Runs each test against its own back end, with signature checks and strict checks left on unless
// the test turns them off. A request is built in steps: RequestData makes the inner JSON text,
// Payload wraps it with the client's members and signs it, and Get or Body sends it as a query or
// as a JSON body. Inner, CodeOf and MessageOf take the answer apart again.
class LoopbackBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_backend.Start());
        // The port is known only after Start, so the client can't be built any earlier.
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_backend.Port());
        m_client->set_read_timeout(std::chrono::seconds(10));
    }

    // Milliseconds since the epoch, the unit in which the back end reads the time of a request.
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // The arguments every request service sends first.
    static constexpr const char* COMMON_ARGS = R"({"limit":1000, "sort_by":"new"})";

    std::string RequestData(const std::string& path, const std::string& argsJson = COMMON_ARGS) {
        return R"({"args":)" + argsJson + R"(, "time":)" + std::to_string(Now()) + R"(, "uri":")" +
               m_backend.BaseUri() + path.substr(1) + R"("})";
    }

    // Everything a client sends beside its own members; signed when a key is given.
    JsonTable Payload(const std::string& data, const std::string& playerId = "", const std::string& key = "") {
        // Without a key there is no hash member, and without a player id no player member; player
        // creation needs both left out.
        JsonTable t;
        t.Set("install_id", "i1");
        t.Set("game_id", "vantrel");
        t.Set("game_edition_id", "android");
        t.Set("game_edition_version", "1.1.3.2185");
        t.Set("auth_resource_variant", "");
        t.Set("utc_offset", int64_t{0});
        t.Set("request_data", data);
        // Hashes the same string that is sent as request_data. Encoding the data a second time
        // could change a space or the member order and spoil the match.
        if (!key.empty()) t.Set("request_data_hash", LoopbackBackend::Sign(key, data));
        if (!playerId.empty()) t.Set("auth_player_id", playerId);
        return t;
    }

    static std::string Query(const JsonTable& payload) {
        std::string q;
        for (const auto& [k, v] : payload) {
            // Strings go in as they are, since encoding them would add quotes. Other values take
            // their JSON form, so the offset 0 becomes the text 0 and loses its type, which the
            // back end has to allow for in queries.
            std::string text = v.IsString() ? v.AsString() : *JSON::JsonEncode(v);
            if (!q.empty()) q += '&';
            q += Escape(k);
            q += '=';
            q += Escape(text);
        }
        return q;
    }

    httplib::Result Get(const std::string& path, const JsonTable& payload) {
        return m_client->Get((path + "?" + Query(payload)).c_str());
    }

    // Any method other than PUT is sent as a POST. The address may carry a query of its own, which
    // body requests use to name the player.
    httplib::Result Body(const std::string& method, const std::string& address, const JsonTable& payload,
                         const std::string& contentType = "application/json") {
        std::string body = *JSON::JsonEncode(JsonValue(payload));
        return method == "PUT" ? m_client->Put(address.c_str(), body, contentType.c_str())
                               : m_client->Post(address.c_str(), body, contentType.c_str());
    }

    // A new player has neither an id nor a key yet, so this payload is unsigned, names no player
    // and has empty arguments.
    JsonTable CreationPayload() {
        JsonTable t = Payload(RequestData("/users", "{}"));
        t.Set("locale", "en");
        t.Set("vendor_id", "v1");
        return t;
    }

    // Creates a player over HTTP; answers its id and creation key.
    std::pair<std::string, std::string> CreatePlayer() {
        auto res = Body("POST", "/users", CreationPayload());
        if (!res) {
            ADD_FAILURE() << "the creation got no answer";
            return {};
        }
        JsonValue inner = Inner(res->body);
        EXPECT_EQ(CodeOf(inner), 201) << res->body;
        // Checked step by step, so that an unexpected answer is reported with its body and yields
        // an empty pair. Callers see that as an empty id.
        const JsonValue* resourcesValue = inner.IsTable() ? inner.AsTable().Find("resources") : nullptr;
        if (!resourcesValue || !resourcesValue->IsTable()) {
            ADD_FAILURE() << "the creation answer has no resources: " << res->body;
            return {};
        }
        const JsonTable& resources = resourcesValue->AsTable();
        // The answer lists the new player's id as the first entry of "order"; the key for signing
        // comes beside it as "creation_key".
        std::string id = MemberOf(resources, "order").AsList().at(0).AsString();
        return {id, MemberOf(resources, "creation_key").AsString()};
    }

    // Takes the hash ready-made instead of computing it, so a test can pair data with a hash that
    // doesn't belong to it. An empty hash leaves the member out.
    httplib::Result SignedGet(const std::string& path, const std::string& playerId, const std::string& data,
                              const std::string& hash) {
        JsonTable payload = Payload(data, playerId);
        if (!hash.empty()) payload.Set("request_data_hash", hash);
        return Get(path, payload);
    }

    // The answer's status message.
    static std::string MessageOf(const std::string& body) {
        return MemberOf(MemberOf(Inner(body).AsTable(), "status").AsTable(), "message").AsString();
    }

    LoopbackBackend m_backend;
    std::unique_ptr<httplib::Client> m_client;
};

// One sound signed request is served first, then variations of it are refused with 401. The first
// part shows that the refusals come from the change in each case and not from the request as a
// whole.
TEST_F(LoopbackBackendTest, CreatesPlayerAndAcceptsOnlyMatchingSignatures) {
    auto [id, key] = CreatePlayer();
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(key.empty());
    auto player = m_backend.FindPlayer(id);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->creationKey, key);
    EXPECT_EQ(player->locale, "en");
    EXPECT_EQ(MemberOf(player->record, "vendor_id").AsString(), "v1");

    std::string path = "/users/" + id;
    // This one string is both signed and sent; the refused cases below reuse it or its hash.
    std::string data = RequestData(path, R"({"limit":1000, "player_ids":[")" + id + R"("]})");
    auto ok = SignedGet(path, id, data, LoopbackBackend::Sign(key, data));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200) << ok->body;
    JsonValue inner = Inner(ok->body);
    EXPECT_EQ(CodeOf(inner), 200);
    EXPECT_TRUE(MemberOf(MemberOf(inner.AsTable(), "resources").AsTable(), "hits").AsTable().Contains(id));
    // Milliseconds since the epoch don't fit into 32 bits, so the time has to arrive as a long.
    EXPECT_TRUE(MemberOf(inner.AsTable(), "time").IsLong());
    EXPECT_TRUE(m_backend.Requests().back().violations.empty());

    struct Case {
        const char* name;
        std::string path, player, data, hash;
    };
    std::string otherPath = "/users/someone-else";
    // In the first case the hash belongs to the original data while other arguments are sent. In
    // the last one data and hash match, but the uri inside the data names a different path from
    // the one requested.
    std::vector<Case> refused = {
        {"tampered request_data", path, id, RequestData(path, R"({"limit":1000, "player_ids":["x"]})"), LoopbackBackend::Sign(key, data)},
        {"wrong key", path, id, data, LoopbackBackend::Sign("not-the-key", data)},
        {"no hash", path, id, data, ""},
        {"unknown player", path, "nobody", data, LoopbackBackend::Sign(key, data)},
        {"uri of another address", otherPath, id, data, LoopbackBackend::Sign(key, data)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        auto res = SignedGet(c.path, c.player, c.data, c.hash);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(CodeOf(Inner(res->body)), 401);
        // A missing hash is recorded as Invalid too, just like a wrong one.
        EXPECT_EQ(m_backend.Requests().back().signature, BackendRequest::Signature::Invalid);
    }

    // A signed PUT in a JSON body updates the record.
    std::string putData = RequestData(path, R"({"limit":1000, "country":"NZ"})");
    // A body request names its player in the address as well as in the body; the strict checks
    // refuse it otherwise.
    auto put = Body("PUT", path + "?auth_player_id=" + id, Payload(putData, id, key));
    ASSERT_TRUE(put) << httplib::to_string(put.error());
    // An update answers with code 203, where a read gives 200 and a creation 201.
    EXPECT_EQ(CodeOf(Inner(put->body)), 203) << put->body;
    const auto updated = m_backend.FindPlayer(id);
    ASSERT_TRUE(updated);
    EXPECT_EQ(MemberOf(updated->record, "country").AsString(), "NZ");
    EXPECT_EQ(m_backend.Requests().back().signature, BackendRequest::Signature::Valid);
}

// Each case breaks one rule of a sound request; the answer names it and nothing is served.
TEST_F(LoopbackBackendTest, RefusesWhatARealBackEndRefusesWithAReadableReason) {
    // Plain names, not a structured binding: the lambdas below capture them.
    const auto player = CreatePlayer();
    const std::string id = player.first;
    const std::string key = player.second;
    m_backend.SetFixture("bank", R"({"hits":{}, "order":[]})");
    // Pins the edition version that Payload sends, so that the case with version 0.9 has something
    // to differ from.
    m_backend.SetExpectedEditionVersion("1.1.3.2185");
    const std::string bankData = RequestData("/bank");
    const std::string bankAddress = "/bank?auth_player_id=" + id;

    struct Case {
        const char* name;
        std::function<httplib::Result()> send;
        const char* reason;  // a part of the message
    };
    // Rebuilds the sound payload with one member left out. The request data and its hash stay as
    // they were, so the refusal comes from the missing member and not from the signature.
    auto without = [&](const char* member) {
        JsonTable t = Payload(bankData, id, key);
        JsonTable out;
        for (const auto& [k, v] : t)
            if (k != member) out.Set(k, v);
        return out;
    };
    // The counterpart that overwrites one member and leaves the rest, including the hash, alone.
    auto with = [&](const char* member, JsonValue value) {
        JsonTable t = Payload(bankData, id, key);
        t.Set(member, std::move(value));
        return t;
    };
    // Signs the malformed text properly, so the signature holds and only the content can be the
    // reason for the refusal.
    auto signedData = [&](const std::string& text) { return Payload(text, id, key); };
    // Seven days ahead: 7 * 24 * 3600 * 1000 is 604,800,000 ms. The LL suffix makes the product
    // 64-bit from the start.
    std::string farFuture = R"({"args":{}, "time":)" + std::to_string(Now() + 7LL * 24 * 3600 * 1000) +
                            R"(, "uri":")" + m_backend.BaseUri() + "bank\"}";
    std::string otherHost = R"({"args":{}, "time":)" + std::to_string(Now()) + R"(, "uri":"http://elsewhere:743/bank"})";
    std::string noArgs = R"({"time":)" + std::to_string(Now()) + R"(, "uri":")" + m_backend.BaseUri() + "bank\"}";
    std::string noLimit = RequestData("/bank", R"({"sort_by":"new"})");
    std::string textLimit = RequestData("/bank", R"({"limit":"1000"})");
    std::string textTime = R"({"args":{}, "time":"now", "uri":")" + m_backend.BaseUri() + "bank\"}";
    // Raw UTF-8 where the client writes an escape, signed over its UTF-8 bytes.
    std::string rawUtf8 = RequestData("/bank", "{\"limit\":1000, \"name\":\"Jos\xc3\xa9\"}");
    // The creation payloads below each depart from the sound one in a single respect, as the cases
    // for the bank resource do.
    JsonTable creationWithPlayer = CreationPayload();
    creationWithPlayer.Set("auth_player_id", id);
    JsonTable creationSigned = CreationPayload();
    creationSigned.Set("request_data_hash", "abc");
    JsonTable creationNoLocale;
    for (const auto& [k, v] : CreationPayload())
        if (k != "locale") creationNoLocale.Set(k, v);
    JsonTable creationWithArgs = CreationPayload();
    // RequestData without a second argument fills in the common limit and sort order, which a
    // creation must not carry.
    creationWithArgs.Set("request_data", RequestData("/users"));
    JsonTable creationBadGroups = CreationPayload();
    creationBadGroups.Set("client_ab_groups", JsonList{JsonValue("A")});

    // The requests are held as lambdas and sent one by one in the loop, so the last recorded
    // request belongs to the case under test. The lambdas refer to the locals above, which must
    // outlive the loop.
    std::vector<Case> cases = {
        {"no install id", [&] { return Body("POST", bankAddress, without("install_id")); }, "missing install_id"},
        {"wrong game", [&] { return Body("POST", bankAddress, with("game_id", "other")); }, "game_id"},
        {"wrong edition", [&] { return Body("POST", bankAddress, with("game_edition_id", "ios")); }, "game_edition_id"},
        {"wrong version", [&] { return Body("POST", bankAddress, with("game_edition_version", "0.9")); },
         "game_edition_version"},
        {"no resource variant", [&] { return Body("POST", bankAddress, without("auth_resource_variant")); },
         "auth_resource_variant"},
        {"offset as text in a body", [&] { return Body("POST", bankAddress, with("utc_offset", "0")); },
         "utc_offset is not an integer"},
        {"offset not a number in a query", [&] { return Get("/bank", with("utc_offset", "soon")); },
         "utc_offset is not an integer"},
        {"time in the future", [&] { return Body("POST", bankAddress, signedData(farFuture)); }, "future"},
        {"time as text", [&] { return Body("POST", bankAddress, signedData(textTime)); }, "integer \"time\""},
        {"no args", [&] { return Body("POST", bankAddress, signedData(noArgs)); }, "\"args\""},
        {"no common limit", [&] { return Body("POST", bankAddress, signedData(noLimit)); }, "\"limit\""},
        {"limit as text", [&] { return Body("POST", bankAddress, signedData(textLimit)); }, "not an integer"},
        {"uri of another host", [&] { return Body("POST", bankAddress, signedData(otherHost)); }, "uri"},
        {"request_data not pure ASCII", [&] { return Body("POST", bankAddress, signedData(rawUtf8)); }, "ASCII"},
        {"request_data not pure ASCII in a query", [&] { return Get("/bank", signedData(rawUtf8)); }, "ASCII"},
        {"body as text/plain", [&] { return Body("POST", bankAddress, Payload(bankData, id, key), "text/plain"); },
         "content type"},
        {"body not JSON",
         [&] { return m_client->Post(bankAddress.c_str(), "install_id=i1", "application/json"); },
         "not a JSON object"},
        {"player id missing from a body request's address",
         [&] { return Body("POST", "/bank", Payload(bankData, id, key)); }, "in the address"},
        {"creation naming a player", [&] { return Body("POST", "/users", creationWithPlayer); },
         "auth_player_id must not be sent"},
        {"creation signed", [&] { return Body("POST", "/users", creationSigned); }, "request_data_hash must not"},
        {"creation with the player in the address",
         [&] { return Body("POST", "/users?auth_player_id=" + id, CreationPayload()); }, "in the address before"},
        {"creation without locale", [&] { return Body("POST", "/users", creationNoLocale); }, "missing locale"},
        {"creation with arguments", [&] { return Body("POST", "/users", creationWithArgs); }, "no arguments"},
        {"creation with groups as a list", [&] { return Body("POST", "/users", creationBadGroups); },
         "client_ab_groups"},
    };
    // Taken before the loop, so the check after it shows that no refused creation left a player
    // behind.
    std::size_t players = m_backend.Players().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = c.send();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << res->body;
        EXPECT_EQ(CodeOf(Inner(res->body)), 400);
        // Looks for a part of the message only, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(MessageOf(res->body).find(c.reason), std::string::npos) << MessageOf(res->body);
        EXPECT_FALSE(m_backend.Requests().back().violations.empty());
    }
    EXPECT_EQ(m_backend.Players().size(), players) << "a refused creation made a player";

    // The same requests whole are served.
    auto get = Get("/bank", Payload(bankData, id, key));
    // Serving the same payload by query and by body rules out that the refusals above came from
    // the shared setup.
    ASSERT_TRUE(get);
    EXPECT_EQ(CodeOf(Inner(get->body)), 200) << get->body;
    auto post = Body("POST", bankAddress, Payload(bankData, id, key));
    ASSERT_TRUE(post);
    EXPECT_EQ(CodeOf(Inner(post->body)), 200) << post->body;

    // Lenient mode serves a broken request but still records what it broke.
    m_backend.SetStrict(false);
    auto lenient = Body("POST", bankAddress, with("game_id", "other"));
    ASSERT_TRUE(lenient);
    EXPECT_EQ(CodeOf(Inner(lenient->body)), 200);
    // Exactly one violation: changing the game id breaks a single rule and has no side effects on
    // the other checks.
    EXPECT_EQ(m_backend.Requests().back().violations.size(), 1u);
}

TEST_F(LoopbackBackendTest, RegisteredResourcesServeEveryBackEnd) {
    // Registered by its constructor for the whole process, not for one back end. It is static so
    // that it outlives the back ends that may still call it, and its handler captures nothing from
    // this test.
    static TestSupport::LoopbackResource s_echo("echo-resource", [](const BackendRequest& r, LoopbackBackend&) {
        TestSupport::BackendAnswer a;
        a.resources.Set("method", r.method);
        return a;
    });
    // A second back end that was never told about the resource; it serves it all the same.
    LoopbackBackend other;
    ASSERT_TRUE(other.Start());
    other.SetRequireSignatures(false);
    other.SetStrict(false);
    httplib::Client client("127.0.0.1", other.Port());
    // The registered name covers the paths beneath it as well, here /echo-resource/1.
    auto res = client.Get("/echo-resource/1");
    ASSERT_TRUE(res);
    EXPECT_EQ(MemberOf(MemberOf(Inner(res->body).AsTable(), "resources").AsTable(), "method").AsString(), "GET");
}

// Scripted answers are used up in the order they were added, one per request, before the fixture
// gets its turn: 503, then 502, then a delayed 200, then the plain 200.
TEST_F(LoopbackBackendTest, ScriptedStatusDelayAndRawBody) {
    m_backend.SetFixture("ping", R"({"hits":{}, "order":[]})");
    m_backend.SetRequireSignatures(false);
    m_backend.SetStrict(false);
    m_backend.Script(ScriptedAnswer::Status("GET", "/ping", 503));
    // An empty method matches the GET sent below. The raw body goes out as given, without the
    // usual envelope.
    m_backend.Script(ScriptedAnswer::RawBody("", "/ping", 502, "<html>gateway</html>"));
    m_backend.Script(ScriptedAnswer::Delay("", "/ping", std::chrono::milliseconds(300)));

    auto first = m_client->Get("/ping");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 503);
    EXPECT_EQ(CodeOf(Inner(first->body)), 503);

    auto second = m_client->Get("/ping");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 502);
    EXPECT_EQ(second->body, "<html>gateway</html>");

    auto start = std::chrono::steady_clock::now();
    auto third = m_client->Get("/ping");
    ASSERT_TRUE(third);
    // A delay only postpones the normal answer; the fixture still supplies the content.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(CodeOf(Inner(third->body)), 200);

    // Scripts are used up; the fixture answers again.
    auto fourth = m_client->Get("/ping");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(CodeOf(Inner(fourth->body)), 200);

    auto seen = m_backend.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].httpStatus, 502);
    // The raw answer has no status document, so the recorded code stays 0 while the HTTP status is
    // 502.
    EXPECT_EQ(seen[1].code, 0);
}

// A path is matched to the longest file name that fits: /shop/items/x finds shop/items.json, while
// /shop/other falls back to shop.json.
TEST_F(LoopbackBackendTest, ServesFixtureFilesByLongestPathAndNeverOutsideTheFolder) {
    TestSupport::TempDir dir("loopback-fixtures");
    std::filesystem::create_directories(dir.Path() + "/shop");
    std::ofstream(dir.File("shop.json")) << R"({"hits":{}, "order":[], "which":"shop"})";
    std::ofstream(dir.File("shop/items.json")) << R"({"hits":{}, "order":[], "which":"items"})";
    std::ofstream(dir.File("broken.json")) << "not json";
    // Lies next to the fixture folder, one level up. If the last case below got an answer from it,
    // the lookup would have left the folder.
    std::ofstream(dir.Path() + "/../loopback-secret.json") << R"({"which":"outside"})";
    m_backend.SetFixturesDir(dir.Path());
    m_backend.SetRequireSignatures(false);
    m_backend.SetStrict(false);

    // A null which means that an error is expected and no content is compared. The %2E%2E in the
    // last path is an escaped "..", so the client doesn't send plain dots. An unreadable file
    // gives 500, a missing one 404.
    struct Case {
        const char* path;
        int code;
        const char* which;
    } cases[] = {
        {"/shop", 200, "shop"},          {"/shop/other", 200, "shop"},     {"/shop/items", 200, "items"},
        {"/shop/items/x", 200, "items"}, {"/missing", 404, nullptr},      {"/broken", 500, nullptr},
        {"/%2E%2E/loopback-secret", 404, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = m_client->Get(c.path);
        ASSERT_TRUE(res);
        JsonValue inner = Inner(res->body);
        // Errors come in the envelope too, so even the 404 and 500 answers must decode to a table.
        ASSERT_TRUE(inner.IsTable());
        EXPECT_EQ(CodeOf(inner), c.code);
        if (c.which) {
            EXPECT_EQ(MemberOf(MemberOf(inner.AsTable(), "resources").AsTable(), "which").AsString(), c.which);
        }
    }
    // An in-memory fixture wins over the file.
    m_backend.SetFixture("shop", R"({"which":"memory"})");
    auto res = m_client->Get("/shop");
    EXPECT_EQ(MemberOf(MemberOf(Inner(res->body).AsTable(), "resources").AsTable(), "which").AsString(), "memory");
    // This file is outside the temporary folder, so it is removed here by hand.
    std::filesystem::remove(dir.Path() + "/../loopback-secret.json");
}

TEST_F(LoopbackBackendTest, StopEndsPendingDelaysPromptly) {
    m_backend.SetRequireSignatures(false);
    m_backend.SetStrict(false);
    // The empty method and path let the script apply to the request for /slow, which has no
    // fixture of its own.
    m_backend.Script(ScriptedAnswer::Delay("", "", std::chrono::seconds(30), 0));
    // The call blocks, so it runs on its own thread while the test stops the back end. The shared
    // client isn't used here again until the future has been collected.
    auto pending = std::async(std::launch::async, [this] { return m_client->Get("/slow"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the request is now waiting on the server

    auto start = std::chrono::steady_clock::now();
    m_backend.Stop();
    // Five seconds leaves room for a slow machine but is far below the 30 second delay, so a Stop
    // that waited the delay out would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(m_backend.IsRunning());
    auto res = pending.get();
    // Stopping may cut the connection, which gives no result, or still deliver a 503. Both are
    // accepted; a normal answer is not.
    if (res) {
        EXPECT_EQ(res->status, 503);
    }  // cut short, not served after 30 s
}

}  // namespace
