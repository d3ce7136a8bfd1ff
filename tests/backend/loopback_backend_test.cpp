// The loopback back end itself, driven by a plain HTTP client: the envelope,
// player creation, signature checks, scripted answers, fixtures and shutdown.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <future>
#include <string>

#include "backend/model/json.h"
#include "tests/support/loopback_backend.h"
#include "tests/support/temp_dir.h"

namespace {

using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;
using TestSupport::BackendRequest;
using TestSupport::LoopbackBackend;
using TestSupport::ScriptedAnswer;

std::string Escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

// The answer document inside the envelope, or none.
JsonValue Inner(const std::string& body) {
    JsonValue outer = JSON::JsonDecode(body);
    if (!outer.IsTable()) return {};
    const JsonValue* response = outer.AsTable().Find("response");
    if (!response || !response->IsString()) return {};
    return JSON::JsonDecode(response->AsString());
}

int CodeOf(const JsonValue& inner) { return inner.AsTable().Find("status")->AsTable().Find("code")->AsInt(); }

class LoopbackBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_backend.Start());
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_backend.Port());
        m_client->set_read_timeout(std::chrono::seconds(10));
    }

    // Creates a player over HTTP; answers its id and creation key.
    std::pair<std::string, std::string> CreatePlayer() {
        auto res = m_client->Post("/users", R"({"install_id":"i1","locale":"en","vendor_id":"v1"})", "application/json");
        EXPECT_TRUE(res);
        JsonValue inner = Inner(res->body);
        EXPECT_EQ(CodeOf(inner), 201);
        const JsonTable& resources = inner.AsTable().Find("resources")->AsTable();
        std::string id = resources.Find("order")->AsList().at(0).AsString();
        return {id, resources.Find("creation_key")->AsString()};
    }

    std::string RequestData(const std::string& path, const std::string& argsJson = "{}") {
        return R"({"args":)" + argsJson + R"(, "time":1700000000000, "uri":")" + m_backend.BaseUri() + path.substr(1) +
               R"("})";
    }

    httplib::Result SignedGet(const std::string& path, const std::string& playerId, const std::string& data,
                              const std::string& hash) {
        std::string query = "install_id=i1&game_id=vantrel&request_data=" + Escape(data) +
                            "&request_data_hash=" + Escape(hash) + "&auth_player_id=" + Escape(playerId);
        return m_client->Get((path + "?" + query).c_str());
    }

    LoopbackBackend m_backend;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(LoopbackBackendTest, CreatesPlayerAndAcceptsOnlyMatchingSignatures) {
    auto [id, key] = CreatePlayer();
    ASSERT_FALSE(id.empty());
    ASSERT_FALSE(key.empty());
    auto player = m_backend.FindPlayer(id);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->creationKey, key);
    EXPECT_EQ(player->locale, "en");
    EXPECT_EQ(player->record.Find("vendor_id")->AsString(), "v1");

    std::string path = "/users/" + id;
    std::string data = RequestData(path, R"({"player_ids":[")" + id + R"("]})");
    auto ok = SignedGet(path, id, data, LoopbackBackend::Sign(key, data));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    JsonValue inner = Inner(ok->body);
    EXPECT_EQ(CodeOf(inner), 200);
    EXPECT_TRUE(inner.AsTable().Find("resources")->AsTable().Find("hits")->AsTable().Contains(id));
    EXPECT_TRUE(inner.AsTable().Find("time")->IsLong());

    struct Case {
        const char* name;
        std::string path, player, data, hash;
    };
    std::string otherPath = "/users/someone-else";
    std::vector<Case> refused = {
        {"tampered request_data", path, id, RequestData(path, R"({"player_ids":["x"]})"), LoopbackBackend::Sign(key, data)},
        {"wrong key", path, id, data, LoopbackBackend::Sign("not-the-key", data)},
        {"no hash", path, id, data, ""},
        {"unknown player", path, "nobody", data, LoopbackBackend::Sign(key, data)},
        {"uri of another address", otherPath, id, data, LoopbackBackend::Sign(key, data)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        auto res = c.hash.empty() ? m_client->Get((c.path + "?request_data=" + Escape(c.data) +
                                                   "&auth_player_id=" + Escape(c.player)).c_str())
                                  : SignedGet(c.path, c.player, c.data, c.hash);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(CodeOf(Inner(res->body)), 401);
        EXPECT_EQ(m_backend.Requests().back().signature, BackendRequest::Signature::Invalid);
    }

    // A signed PUT in a JSON body updates the record.
    std::string putData = RequestData(path, R"({"country":"NZ"})");
    std::string body = R"({"request_data":)" + *JSON::JsonEncode(JsonValue(putData)) + R"(,"request_data_hash":")" +
                       LoopbackBackend::Sign(key, putData) + R"(","auth_player_id":")" + id + R"("})";
    auto put = m_client->Put((path + "?auth_player_id=" + id).c_str(), body, "application/json");
    ASSERT_TRUE(put) << httplib::to_string(put.error());
    EXPECT_EQ(CodeOf(Inner(put->body)), 203);
    EXPECT_EQ(m_backend.FindPlayer(id)->record.Find("country")->AsString(), "NZ");
    EXPECT_EQ(m_backend.Requests().back().signature, BackendRequest::Signature::Valid);
}

TEST_F(LoopbackBackendTest, ScriptedStatusDelayAndRawBody) {
    m_backend.SetFixture("ping", R"({"hits":{}, "order":[]})");
    m_backend.SetRequireSignatures(false);
    m_backend.Script(ScriptedAnswer::Status("GET", "/ping", 503));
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
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(CodeOf(Inner(third->body)), 200);

    // Scripts are used up; the fixture answers again.
    auto fourth = m_client->Get("/ping");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(CodeOf(Inner(fourth->body)), 200);

    auto seen = m_backend.Requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].httpStatus, 502);
    EXPECT_EQ(seen[1].code, 0);
}

TEST_F(LoopbackBackendTest, ServesFixtureFilesByLongestPathAndNeverOutsideTheFolder) {
    TestSupport::TempDir dir("loopback-fixtures");
    std::filesystem::create_directories(dir.Path() + "/shop");
    std::ofstream(dir.File("shop.json")) << R"({"hits":{}, "order":[], "which":"shop"})";
    std::ofstream(dir.File("shop/items.json")) << R"({"hits":{}, "order":[], "which":"items"})";
    std::ofstream(dir.File("broken.json")) << "not json";
    std::ofstream(dir.Path() + "/../loopback-secret.json") << R"({"which":"outside"})";
    m_backend.SetFixturesDir(dir.Path());
    m_backend.SetRequireSignatures(false);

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
        ASSERT_TRUE(inner.IsTable());
        EXPECT_EQ(CodeOf(inner), c.code);
        if (c.which) {
            EXPECT_EQ(inner.AsTable().Find("resources")->AsTable().Find("which")->AsString(), c.which);
        }
    }
    // An in-memory fixture wins over the file.
    m_backend.SetFixture("shop", R"({"which":"memory"})");
    auto res = m_client->Get("/shop");
    EXPECT_EQ(Inner(res->body).AsTable().Find("resources")->AsTable().Find("which")->AsString(), "memory");
    std::filesystem::remove(dir.Path() + "/../loopback-secret.json");
}

TEST_F(LoopbackBackendTest, StopEndsPendingDelaysPromptly) {
    m_backend.SetRequireSignatures(false);
    m_backend.Script(ScriptedAnswer::Delay("", "", std::chrono::seconds(30), 0));
    auto pending = std::async(std::launch::async, [this] { return m_client->Get("/slow"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the request is now waiting on the server

    auto start = std::chrono::steady_clock::now();
    m_backend.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(m_backend.IsRunning());
    auto res = pending.get();
    if (res) {
        EXPECT_EQ(res->status, 503);
    }  // cut short, not served after 30 s
}

}  // namespace
