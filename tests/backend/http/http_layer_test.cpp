// The HTTP layer against the loopback back end over real HTTP: bodies and
// headers on the wire, completions handed to the main thread in completion
// order, transport failures, and the address setting.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backend/http/http_request.h"
#include "backend/http/http_response.h"
#include "backend/model/json.h"
#include "backend/http/response_callback_dispatcher.h"
#include "backend/http/server_address.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "tests/support/frame_driver.h"
#include "tests/support/loopback/loopback_client.h"
#include "tests/support/loopback/loopback_backend.h"

namespace {

using SVCore::Utils::JsonTable;
using TestSupport::LoopbackBackend;
using TestSupport::ScriptedAnswer;

// Fixture with a running loopback back end that answers the ping resource, on top of the engine
// fixture whose driver steps the frames. Responses are delivered only while frames run, so tests
// have to pump after sending.
class HttpLayerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(m_backend.Start());
        // These tests send bare requests without a player or a key, so there is nothing to sign
        // them with.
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
    // The odd spacing and case are deliberate: both calls must end up under one header name with
    // trimmed values.
    request->AddHeader("  X-Extra ", " first ");
    request->AddHeader("x-extra", "second");  // of several values the last is sent

    bool called = false;
    std::thread::id callbackThread;
    long status = -1;
    std::string text, message;
    // The callback writes to locals by reference, which holds because the test waits for it before
    // leaving the scope.
    request->Send([&](HTTP::Request& r) {
        called = true;
        callbackThread = std::this_thread::get_id();
        status = r.response()->status();
        text = r.response()->Text();
        message = r.response()->message();
    });
    ASSERT_TRUE(PumpUntil([&] { return called; }));

    // The transfer runs elsewhere, but the callback must run on the thread that steps the frames,
    // here the test's own.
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
    // The delays are 300 ms apart, far more than the roughly 1 ms between frames, so the order of
    // completion doesn't hang on scheduling.
    for (const Call& c : calls)
        m_backend.Script(ScriptedAnswer::Delay("GET", std::string("/") + c.path, std::chrono::milliseconds(c.delayMs)));

    std::vector<std::string> order;
    std::vector<int64_t> frames;
    std::vector<std::shared_ptr<HTTP::Request>> requests;
    for (const Call& c : calls) {
        auto request = std::make_shared<HTTP::Request>("GET", Url(c.path));
        // Copied into the callback by value, because the loop variable is gone by the time the
        // response arrives.
        std::string path = c.path;
        request->Send([&, path](HTTP::Request& r) {
            EXPECT_EQ(r.response()->status(), 200);
            order.push_back(path);
            frames.push_back(Engine::Time::FrameCount());
        });
        requests.push_back(request);
    }
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"ping/fast", "ping/middle", "ping/slow"}));
    // Only the first and last are compared: with 600 ms between them they can't fall into the same
    // frame unless delivery is held back until all are done.
    EXPECT_LT(frames[0], frames[2]);
}

TEST_F(HttpLayerTest, CompletionsOfOneFrameRunInOneUpdateInCompletionOrder) {
    // The request that is sent first finishes last, so sending order and completion order differ.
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
    // Both responses are waiting by now, yet no callback may have run, since no frame was stepped.
    EXPECT_TRUE(order.empty());
    // Two steps leave room for delivery in either frame; the equal frame numbers checked below
    // prove that both callbacks ran in the same one.
    driver.Step();
    driver.Step();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"ping/early", "ping/late"}));
    // A dispatcher that handed out one completion per frame would pass the order check but fail
    // here.
    EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(HttpLayerTest, UnreachableHostCompletesWithStatusZeroAndThePlatformError) {
    // Starting and stopping a second back end yields a port that was just in use and now refuses
    // connections, without a hard-coded number.
    LoopbackBackend closed;
    ASSERT_TRUE(closed.Start());
    std::string url = closed.BaseUri() + "ping";
    closed.Stop();  // nothing listens on that port any more

    auto request = std::make_shared<HTTP::Request>("GET", url);
    bool called = false;
    request->Send([&](HTTP::Request&) { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_EQ(request->response()->status(), 0);
    EXPECT_EQ(request->response()->Text(), "");
    EXPECT_FALSE(request->response()->message().empty());
    EXPECT_NE(request->response()->message(), "OK");
    // A request can be sent only once, even when its first attempt never reached a server.
    EXPECT_THROW(request->Send([](HTTP::Request&) {}), std::logic_error);
}

// On success the message is a plain OK; for an error status it is the whole status line, with
// protocol version and reason phrase.
TEST_F(HttpLayerTest, MessageIsOkForSuccessAndTheStatusLineForAnErrorStatus) {
    struct Case {
        const char* path;
        int status;  // 0: answered as usual
        const char* message;
    } cases[] = {
        {"/ping/ok", 0, "OK"},
        {"/ping/missing", 404, "HTTP/1.1 404 Not Found"},
        {"/ping/broken", 500, "HTTP/1.1 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cases with status 0 get no script, so the ping fixture answers them with 200.
        if (c.status) m_backend.Script(ScriptedAnswer::RawBody("GET", c.path, c.status, "{}"));
        // Skips the leading slash, which the base address already supplies: "/ping/ok" becomes
        // "ping/ok".
        auto request = std::make_shared<HTTP::Request>("GET", Url(c.path + 1));
        ASSERT_TRUE(TestSupport::SendAndWait(driver, request));
        EXPECT_EQ(request->response()->status(), c.status ? c.status : 200);
        EXPECT_EQ(request->response()->message(), c.message);
    }
}

// A response doesn't keep its request alive. Code that holds only the response loses status and
// text as soon as the last owner of the request lets go.
TEST_F(HttpLayerTest, ResponseReadsAsNoAnswerOnceItsRequestIsGone) {
    auto request = std::make_shared<HTTP::Request>("GET", Url("ping"));
    ASSERT_TRUE(TestSupport::SendAndWait(driver, request));
    std::shared_ptr<HTTP::Response> response = request->response();
    ASSERT_EQ(response->status(), 200);
    EXPECT_EQ(response->request().get(), request.get());

    request.reset();  // the last owner lets go
    EXPECT_EQ(response->request(), nullptr);
    EXPECT_EQ(response->status(), 0);
    EXPECT_EQ(response->Text(), "");
    // The message falls back to OK although the status is 0, so the message alone doesn't tell
    // whether an answer arrived.
    EXPECT_EQ(response->message(), "OK");
}

TEST_F(HttpLayerTest, SignedBodyIsNotSentOnToAnotherOrigin) {
    // A server that sends every call on to the back end, which lives at another port.
    httplib::Server forwarder;
    const std::string target = Url("ping");
    // Status 307 asks the client to repeat the same method and body at the new address. A client
    // that followed it would hand the signed body and the signature header to the other port.
    forwarder.Post("/ping", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(target, 307); });
    forwarder.set_keep_alive_max_count(1);  // closes each connection, so stopping is quick
    // Bound before the thread starts, so the port is known here and listening can begin on it
    // right away.
    int port = forwarder.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { forwarder.listen_after_bind(); });
    while (!forwarder.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto request = std::make_shared<HTTP::Request>("POST", "http://127.0.0.1:" + std::to_string(port) + "/ping",
                                                   JsonTable{{"request_data_hash", "signed"}});
    request->AddHeader("X-Signature", "secret");
    // An EXPECT rather than an ASSERT: leaving the test here would destroy a joinable thread,
    // which terminates the process. The server must be stopped and the thread joined first.
    EXPECT_TRUE(TestSupport::SendAndWait(driver, request));
    forwarder.stop();
    serving.join();

    // The redirect itself is reported to the caller as the final answer, and it doesn't count as a
    // success.
    EXPECT_EQ(request->response()->status(), 307);
    EXPECT_NE(request->response()->message(), "OK");
    // The back end at the target address must not have seen any request at all.
    EXPECT_EQ(m_backend.RequestCount(), 0u);
}

// A program's first send may come before anything used the engine: the
// dispatcher's scene object must still find its scene. Run in a fresh process
// (the death-test child re-executes this test alone), as no fixture touches
// the engine before the send there.
TEST(HttpFirstSendTest, WorksBeforeAnythingUsedTheEngine) {
    // The threadsafe style runs the child by executing the test binary again, so it doesn't
    // inherit an engine that earlier tests already used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 for a 200 answer, 1 for another status or none, 2
    // when the back end didn't start. It leaves through _Exit, which skips destructors and exit
    // handlers.
    EXPECT_EXIT(
        {
            LoopbackBackend backend;
            if (!backend.Start()) std::_Exit(2);
            backend.SetRequireSignatures(false);
            backend.SetStrict(false);
            backend.SetFixture("ping", R"({"hits":{}, "order":[]})");
            auto request = std::make_shared<HTTP::Request>("GET", backend.BaseUri() + "ping");
            long status = -1;
            request->Send([&](HTTP::Request& r) { status = r.response()->status(); });
            for (int frame = 0; frame < 10000 && status < 0; ++frame) {
                // Status stays at -1 until the callback runs. The loop gives up after 10000 frames
                // of at least 1 ms each, so a lost response ends the child after some ten seconds
                // or more.
                Engine::Tick(0.01f);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::_Exit(status == 200 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// AddHeader appends and keeps earlier values, while SetHeader replaces what is there. Names are
// trimmed and lowered on writing and on lookup, so "x-token " and "x-TOKEN" mean the same entry.
TEST(HttpHeaderTableTest, NamesAreNormalisedAndValuesTrimmed) {
    HTTP::Request request("GET", "http://127.0.0.1:1/");
    request.AddHeader(" Accept ", " text/plain ");
    request.AddHeader("ACCEPT", "application/json");
    request.SetHeader("X-Token", "a");
    request.SetHeader("x-token ", "b");

    // Of several values GetHeader returns the first, although the last is the one that goes out on
    // the wire.
    EXPECT_EQ(request.GetHeader("accept"), "text/plain");
    EXPECT_EQ(request.GetHeader("  Accept"), "text/plain");
    EXPECT_EQ(request.GetHeader("x-TOKEN"), "b");
    // An unknown name reads as an empty string, so it can't be told from a header with an empty
    // value.
    EXPECT_EQ(request.GetHeader("never-added"), "");
    EXPECT_EQ(request.GetHeaders(),
              (std::vector<std::string>{"accept: text/plain", "accept: application/json", "x-token: b"}));
    EXPECT_TRUE(request.GetHeaders("missing").empty());
    // A request built without a body has none at all, which differs from an empty one.
    EXPECT_FALSE(request.BodyRaw().has_value());
}

// An accepted address is scheme, host and optional port, with at most a trailing slash. BaseUri
// always spells out the port and ends in a slash, so callers can append a path directly.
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
    // Ports 0 and 99999 are refused because a TCP port lies between 1 and 65535. User information,
    // a path or a missing scheme is refused as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = SVServer::ServerAddress::Parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(parsed->BaseUri(), c.baseUri);
        }
    }
    // The live address is shared by the whole process and other fixtures overwrite it, so it is
    // reset before the defaults are checked.
    SVServer::ServerAddressSettings::Reset();
    EXPECT_EQ(SVServer::ServerAddressSettings::Live().scheme, "https");
    EXPECT_EQ(SVServer::ServerAddressSettings::Live().port, 743);
}

}  // namespace
