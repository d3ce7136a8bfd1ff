// The HTTP layer against the loopback back end over real HTTP: bodies and
// headers on the wire, completions handed to the main thread in completion
// order, transport failures, and the address setting.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/model/json.h"
#include "backend/http/response_callback_dispatcher.h"
#include "backend/http/server_address.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "tests/support/frame_driver.h"
#include "tests/support/loopback_client.h"
#include "tests/support/loopback_backend.h"

namespace {

using SVCore::Utils::JsonTable;
using TestSupport::LoopbackBackend;
using TestSupport::ScriptedAnswer;

class HttpLayerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(m_backend.Start());
        m_backend.SetRequireSignatures(false);
        m_backend.SetStrict(false);  // plain requests without the client's payload
        m_backend.SetFixture("ping", R"({"hits":{}, "order":[]})");
    }

    // Runs frames (with a short real pause between them) until the condition holds.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return TestSupport::PumpFramesUntil(driver, condition, timeout);
    }

    std::string Url(const std::string& path) { return m_backend.BaseUri() + path; }

    LoopbackBackend m_backend;
};

TEST_F(HttpLayerTest, TableBodyIsSentAsJsonAndTheAnswerReachesTheMainThread) {
    JsonTable body{{"name", "Zoë"}, {"count", 3}};
    auto request = std::make_shared<HTTP::Request>("POST", Url("ping"), body);
    request->AddHeader("  X-Extra ", " first ");
    request->AddHeader("x-extra", "second");  // of several values the last is sent

    bool called = false;
    std::thread::id callbackThread;
    long status = -1;
    std::string text, message;
    request->Send([&](HTTP::Request& r) {
        called = true;
        callbackThread = std::this_thread::get_id();
        status = r.response->status();
        text = r.response->Text();
        message = r.response->message();
    });
    ASSERT_TRUE(PumpUntil([&] { return called; }));

    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(message, "OK");
    EXPECT_NE(text.find("\"response\""), std::string::npos);

    auto seen = m_backend.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].Header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(seen[0].Header("X-Extra").value_or(""), "second");
    EXPECT_EQ(seen[0].body, *JSON::JsonEncode(SVCore::Utils::JsonValue(body)));
    EXPECT_NE(seen[0].body.find("\\u00eb"), std::string::npos) << seen[0].body;  // ASCII on the wire

    // The dispatcher lives on its own persistent scene object.
    Engine::GameObject* object = HTTP::ResponseCallbackDispatcher::DispatcherObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name(), "HTTPResponseCallbackDispatcher");
    EXPECT_TRUE(object->IsPersistent());
}

TEST_F(HttpLayerTest, ConcurrentRequestsAreDeliveredInCompletionOrder) {
    // Sent in the order slow, fast, middle; they finish fast, middle, slow.
    struct Call {
        const char* path;
        int delayMs;
    } calls[] = {{"ping/slow", 600}, {"ping/fast", 0}, {"ping/middle", 300}};
    for (const Call& c : calls)
        m_backend.Script(ScriptedAnswer::Delay("GET", std::string("/") + c.path, std::chrono::milliseconds(c.delayMs)));

    std::vector<std::string> order;
    std::vector<int64_t> frames;
    std::vector<std::shared_ptr<HTTP::Request>> requests;
    for (const Call& c : calls) {
        auto request = std::make_shared<HTTP::Request>("GET", Url(c.path));
        std::string path = c.path;
        request->Send([&, path](HTTP::Request& r) {
            EXPECT_EQ(r.response->status(), 200);
            order.push_back(path);
            frames.push_back(Engine::Time::FrameCount());
        });
        requests.push_back(request);
    }
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"ping/fast", "ping/middle", "ping/slow"}));
    EXPECT_LT(frames[0], frames[2]);
}

TEST_F(HttpLayerTest, CompletionsOfOneFrameRunInOneUpdateInCompletionOrder) {
    m_backend.Script(ScriptedAnswer::Delay("GET", "/ping/late", std::chrono::milliseconds(200)));
    std::vector<std::string> order;
    std::vector<int64_t> frames;
    for (const char* path : {"ping/late", "ping/early"}) {
        auto request = std::make_shared<HTTP::Request>("GET", Url(path));
        std::string p = path;
        request->Send([&, p](HTTP::Request&) {
            order.push_back(p);
            frames.push_back(Engine::Time::FrameCount());
        });
    }
    // Both transfers end while no frame runs; nothing is delivered outside a frame.
    ASSERT_TRUE(HTTP::ResponseCallbackDispatcher::Singleton()->Client().WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(order.empty());
    driver.Step();
    driver.Step();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"ping/early", "ping/late"}));
    EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(HttpLayerTest, UnreachableHostCompletesWithStatusZeroAndThePlatformError) {
    LoopbackBackend closed;
    ASSERT_TRUE(closed.Start());
    std::string url = closed.BaseUri() + "ping";
    closed.Stop();  // nothing listens on that port any more

    auto request = std::make_shared<HTTP::Request>("GET", url);
    bool called = false;
    request->Send([&](HTTP::Request&) { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_EQ(request->response->status(), 0);
    EXPECT_EQ(request->response->Text(), "");
    EXPECT_FALSE(request->response->message().empty());
    EXPECT_NE(request->response->message(), "OK");
    EXPECT_THROW(request->Send([](HTTP::Request&) {}), std::logic_error);
}

TEST(HttpHeaderTableTest, NamesAreNormalisedAndValuesTrimmed) {
    HTTP::Request request("GET", "http://127.0.0.1:1/");
    request.AddHeader(" Accept ", " text/plain ");
    request.AddHeader("ACCEPT", "application/json");
    request.SetHeader("X-Token", "a");
    request.SetHeader("x-token ", "b");

    EXPECT_EQ(request.GetHeader("accept"), "text/plain");
    EXPECT_EQ(request.GetHeader("  Accept"), "text/plain");
    EXPECT_EQ(request.GetHeader("x-TOKEN"), "b");
    EXPECT_EQ(request.GetHeader("never-added"), "");
    EXPECT_EQ(request.GetHeaders(),
              (std::vector<std::string>{"accept: text/plain", "accept: application/json", "x-token: b"}));
    EXPECT_TRUE(request.GetHeaders("missing").empty());
    EXPECT_FALSE(request.BodyRaw().has_value());
}

TEST(ServerAddressTest, ParsesOnlyPlainHttpAndHttpsAddresses) {
    struct Case {
        const char* text;
        bool ok;
        const char* baseUri;
    } cases[] = {
        {"https://api.example.com", true, "https://api.example.com:743/"},
        {"https://api.example.com:8443/", true, "https://api.example.com:8443/"},
        {"http://127.0.0.1:5000/", true, "http://127.0.0.1:5000/"},
        {"ftp://host/", false, nullptr},
        {"https://", false, nullptr},
        {"https://host:0/", false, nullptr},
        {"https://host:99999/", false, nullptr},
        {"https://user@host/", false, nullptr},
        {"https://host/path", false, nullptr},
        {"host:743", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = SVServer::ServerAddress::Parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(parsed->BaseUri(), c.baseUri);
        }
    }
    SVServer::ServerAddressSettings::Reset();
    EXPECT_EQ(SVServer::ServerAddressSettings::Live().scheme, "https");
    EXPECT_EQ(SVServer::ServerAddressSettings::Live().port, 743);
}

}  // namespace
