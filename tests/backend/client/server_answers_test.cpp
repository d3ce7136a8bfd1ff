// How the queue reads answers: the status-code table, retries, envelope
// errors, answers that would otherwise leave an item hanging, the freeze
// switch, the environment fall-back and the response time-out.

#include <gmock/gmock.h>

#include "tests/backend/client/server_test_support.h"

#include "backend/http/http_request.h"
#include "backend/client/popup_force_upgrade.h"
#include "backend/client/server_interface.h"
#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/core_canvas.h"
#include "tests/support/recording_doubles.h"

namespace QueueTest {
namespace {

using ::testing::ElementsAre;
using TestSupport::ScriptedAnswer;

// Raw bodies that decode to no usable answer; each must end its item with an error.
TEST_F(ServerTest, EveryUnusableAnswerEndsItsItemWithAnError) {
    StartServer();
    CreatePlayer();
    struct Case {
        const char* name;
        int httpStatus;
        std::string body;
        // Taken from the innermost status that can be read. Plain HTML keeps the HTTP 200, the
        // gateway body's own 504 wins over the HTTP 200 around it, a code of 0 is passed on as 0,
        // and a status without a code gives -1.
        int code;             // the error's "code"
        // Null where no particular wording is expected; the test then only asks that "status" is a
        // text.
        const char* status;   // a part of its "status", or none
        // True only for the cases whose answer decodes and carries non-empty resources: {"a":1}
        // reaches the error, while the empty {} of "code 0" does not.
        bool hasResources;
    };
    // In a usable envelope "response" is JSON written as text inside JSON, hence the doubled
    // escaping. The cases fail at successive layers: the body, the envelope, the text inside it,
    // and finally the status within that text.
    std::vector<Case> cases = {
        {"not JSON", 200, "<html>oops</html>", 200, "OK", false},
        {"JSON but no object", 200, "[1, 2]", 200, "OK", false},
        {"empty body with a status", 502, "", 502, nullptr, false},
        {"gateway error", 200, R"({"message":"Endpoint request timed out","status":504})", 504,
         "Endpoint request timed out", false},
        {"envelope without response", 200, R"({"answer":"{}"})", 200, "response", false},
        {"response not text", 200, R"({"response":{"status":{}}})", 200, "response", false},
        {"answer not an object", 200, R"({"response":"[1]"})", 200, "status or resources", false},
        {"answer without resources", 200, R"({"response":"{\"status\":{\"code\":200}}"})", 200,
         "status or resources", false},
        {"answer without status", 200, R"({"response":"{\"resources\":{}}"})", 200, "status or resources", false},
        {"status not an object", 200, R"({"response":"{\"status\":200,\"resources\":{}}"})", 200,
         "status or resources", false},
        {"code 0", 200, R"({"response":"{\"status\":{\"code\":0,\"message\":\"odd\"},\"resources\":{}}"})", 0, "odd",
         false},
        {"no code", 200, R"({"response":"{\"status\":{\"message\":\"what\"},\"resources\":{\"a\":1}}"})", -1, "what",
         true},
        {"server error", 409, R"({"response":"{\"status\":{\"code\":409,\"message\":\"Conflict\"},\"resources\":{\"a\":1}}"})",
         409, "Conflict", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a path of its own, so neither its scripted answer nor its queue item can
        // be mixed up with an earlier case.
        std::string path = "/gadgets/c" + std::to_string(++n);
        m_backend.Script(ScriptedAnswer::RawBody("GET", path, c.httpStatus, c.body));
        // RunUntilCalls counts what is in m_calls, so it must start empty for the wait, and for
        // m_calls[0], to concern this case.
        m_calls.clear();
        // "/gadgets/" is 9 characters long, so "/gadgets/c1" leaves the id "c1".
        std::string key = Queue(GadgetRequest(path.substr(9)), c.name);
        ASSERT_TRUE(RunUntilCalls(1));
        ASSERT_THAT(CallLog(), ElementsAre(std::string(c.name) + ":error"));
        const JsonTable& error = m_calls[0].error;
        EXPECT_EQ(m_calls[0].Code(), c.code);
        ASSERT_TRUE(error.Find("status") && error.Find("status")->IsString());
        if (c.status) {
            EXPECT_NE(error.Find("status")->AsString().find(c.status), std::string::npos)
                << error.Find("status")->AsString();
        }
        EXPECT_EQ(error.Contains("resources"), c.hasResources);
        // The item's status stays readable by its key after the callback.
        EXPECT_EQ(StatusOf(key), QueueStatus::ERROR);
    }
}

// A body over the cap is an answer, not a lost connection: one error, and it
// is not fetched again at every check.
TEST_F(ServerTest, AnAnswerOverTheSizeCapEndsItsItemWithAnErrorAndIsNotSentAgain) {
    StartServer();
    CreatePlayer();
    // The padding alone is as long as the cap, and the 13 characters before it and 2 after it take
    // the body 15 bytes over.
    std::string body = R"({"response":")" + std::string(HTTP::Request::MAX_ANSWER_BYTES, ' ') + R"("})";
    // With a count of 0 the script stays in force, so a second fetch would meet the same oversized
    // answer.
    m_backend.Script(ScriptedAnswer::RawBody("GET", "/gadgets/huge", 200, body, 0));
    std::string key = Queue(GadgetRequest("huge"), "huge");
    ASSERT_TRUE(RunUntilCalls(1));
    ASSERT_THAT(CallLog(), ElementsAre("huge:error"));
    // The HTTP status was 200, yet the error does not report it: no code could be read from a body
    // that was cut off by the cap.
    EXPECT_EQ(m_calls[0].Code(), Server::NO_CODE_RETURNED);
    ASSERT_NE(m_calls[0].error.Find("status"), nullptr);
    EXPECT_NE(m_calls[0].error.Find("status")->AsString().find("exceeds"), std::string::npos);
    EXPECT_EQ(StatusOf(key), QueueStatus::ERROR);
    // Gives later queue checks time to send again if the item were still open.
    PumpFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(Seen("/gadgets/huge"), 1u);
}

TEST_F(ServerTest, ProcessingPausesEveryRequestForThirtySecondsThenSendsAgain) {
    StartServer();
    CreatePlayer();
    m_backend.Script(ScriptedAnswer::Status("GET", "/gadgets", Server::PROCESSING));
    std::string key = Queue(GadgetRequest(), "a");
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    // REPEAT marks the item for another send once the pause is over; it has not failed, so no
    // callback is due.
    EXPECT_EQ(StatusOf(key), QueueStatus::REPEAT);
    Queue(GadgetRequest("x"), "b");
    // Five seconds stay well inside the pause, so "b" must still be waiting in the queue.
    driver.RunFor(5.0);
    PumpFor(std::chrono::milliseconds(200));
    // The one request is the first send of "a".
    EXPECT_EQ(m_backend.RequestCount(), 1u) << "nothing goes out while paused";
    EXPECT_TRUE(m_calls.empty());

    // Jumps by the whole length of the pause instead of waiting for it.
    driver.AdvanceRealTime(Server::PROCESSING_PAUSE_TIME);
    ASSERT_TRUE(RunUntilCalls(2));
    EXPECT_FALSE(m_server->IsQueuePaused());
    // Seen compares whole paths here: the two are the first send of "a" and its repeat, while "b"
    // went to "/gadgets/x".
    EXPECT_EQ(Seen("/gadgets"), 2u);
}

TEST_F(ServerTest, MaintenanceLockAndUpgradePauseTheQueueForTheRun) {
    struct Case {
        int code;
        // Under maintenance the item is marked for another send, while a lock or a demand for a
        // newer version leaves it in progress. Neither state brings a callback while the queue is
        // paused.
        QueueStatus after;
    } cases[] = {
        {Server::MAINTENANCE_ERROR, QueueStatus::REPEAT},
        {Server::SOFT_SERVER_MAINTENANCE, QueueStatus::REPEAT},
        {Server::LOCKED, QueueStatus::IN_PROGRESS},
        {Server::VERSION_ERROR, QueueStatus::IN_PROGRESS},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m_calls.clear();
        // The pause lasts for the run, so every code needs a newly started server.
        StartServer();  // the player made by the first run is loaded by the later ones
        if (first) CreatePlayer();
        first = false;
        m_backend.Script(ScriptedAnswer::Status("GET", "/gadgets", c.code));
        // The capture has to exist before the answer is read, since the message is logged at that
        // moment.
        Engine::LogCapture log;
        std::string key = Queue(GadgetRequest(), "a");
        ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
        EXPECT_EQ(StatusOf(key), c.after);
        // Without a pop-up template the demand for a newer version is logged.
        EXPECT_EQ(log.Contains(Engine::LogLevel::Error, "no force-upgrade pop-up template"),
                  c.code == Server::VERSION_ERROR);
        // Two minutes are far beyond the thirty seconds after which a processing pause ends, so a
        // pause with a timer would show itself here.
        driver.AdvanceRealTime(120.0);
        driver.RunFor(2.0);
        PumpFor(std::chrono::milliseconds(200));
        EXPECT_TRUE(m_server->IsQueuePaused()) << "still paused";
        EXPECT_TRUE(m_calls.empty()) << "no callback";
        EXPECT_EQ(Seen("/gadgets"), 1u);
        // The back end serves all the cases, and without this the count of one request would fail
        // from the second code on.
        m_backend.ClearRequests();
    }
}

TEST_F(ServerTest, UpgradeRequiredShowsTheForceUpgradePopUpOnce) {
    TestSupport::CoreCanvas canvas;
    TestSupport::RecordingAnalytics analytics;
    SVCore::Kestrun::InitialiseAnalyticsKestrun(&analytics);
    auto* iface = Engine::GameObject::Create("Server")->AddComponent<SVServer::ServerInterface>();
    // The builder puts the pop-up component on the root object, which is what makes the template
    // usable as the force-upgrade pop-up.
    iface->SetForceUpgradePopUp(Engine::Prefab::FromBuilder("PopupForceUpgrade", [](Engine::GameObject& root) {
        root.AddComponent<SVServer::UI::PopupForceUpgrade>();
    }));
    StartServer(iface);
    CreatePlayer();
    // The empty path covers both "/gadgets" and "/gadgets/x", and the count of 0 keeps the answer
    // in force, so both items are told to upgrade.
    m_backend.Script(ScriptedAnswer::Status("GET", "", Server::VERSION_ERROR, 0));
    std::string ka = Queue(GadgetRequest(), "a");
    std::string kb = Queue(GadgetRequest("x"), "b");
    ASSERT_TRUE(RunUntil([&] { return m_server->IsQueuePaused(); }));
    // Both requests must already be on their way when the queue pauses; otherwise the second would
    // be held back and no answer would be read during the pause.
    ASSERT_TRUE(m_backend.WaitForRequests(2, std::chrono::seconds(5)));
    // The answer read while paused skips the table: no second pop-up, and it
    // ends as the back end's error; the other item waits for the run.
    ASSERT_TRUE(RunUntil([&] { return !m_calls.empty(); }));
    driver.RunFor(0.5);
    std::size_t shown = 0;
    // Each comparison adds 1 or 0, so the sum is the number of times the pop-up reported itself.
    for (const auto& e : analytics.events) shown += e.name == SVServer::UI::PopupForceUpgrade::ANALYTICS_EVENT;
    EXPECT_EQ(shown, 1u);
    EXPECT_NE(Engine::GameObject::Find("PopupForceUpgrade"), nullptr);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].what, "error");
    EXPECT_EQ(m_calls[0].Code(), Server::VERSION_ERROR);
    // Which of the two answers is read first is not fixed, so the item still in progress is found
    // from the one that got the callback.
    const std::string& other = m_calls[0].who == "a" ? kb : ka;
    EXPECT_EQ(StatusOf(other), QueueStatus::IN_PROGRESS);
}

TEST_F(ServerTest, RedirectFallsBackOneEnvironmentPerAnswerAndTheChoiceSurvivesARestart) {
    StartServer();
    CreatePlayer();
    EXPECT_EQ(m_server->GetCurrentEnvironment(), Server::ServerEnviromentID::LIVE);
    // Two redirects move the client two steps down from LIVE, which ends at STAGING. The third
    // request gets a normal answer, which gives the three requests counted below.
    m_backend.Script(ScriptedAnswer::Status("GET", "/gadgets", Server::LIVE_REDIRECT_ERROR, 2));
    std::string key = Queue(GadgetRequest(), "a");
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_THAT(CallLog(), ElementsAre("a:finished"));
    EXPECT_EQ(Seen("/gadgets"), 3u);
    EXPECT_EQ(m_server->GetCurrentEnvironment(), Server::ServerEnviromentID::STAGING);
    EXPECT_FALSE(m_server->IsCurrentEnvironmentLive());
    EXPECT_FALSE(m_server->IsQueuePaused());
    // The stored number is what the restarted server reads to begin at STAGING again.
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(Server::CURRENT_ENVIRONMENT_KEY), 1);

    m_server.reset();
    Restart();
    StartServer();
    EXPECT_EQ(m_server->GetCurrentEnvironment(), Server::ServerEnviromentID::STAGING);
}

TEST_F(ServerTest, NoAnswerIsRetriedWithoutLimitUntilTheBackEndAnswers) {
    StartServer();
    CreatePlayer();
    // Noted before Stop, because the back end must come back on the same port for the client's
    // retries to reach it.
    int port = m_backend.Port();
    m_backend.Stop();
    std::string key = Queue(GadgetRequest(), "a");
    ASSERT_TRUE(RunUntil([&] {
        const auto* queued = m_server->GetRequestQueue().Find(key);
        // Four is more than the two retries after which the HEAD request in the next test gives
        // up, so a lost connection is evidently not held to that limit. The null check covers an
        // item that has left the queue.
        return queued && (*queued)->numRetries >= 4;
    }));
    EXPECT_TRUE(m_calls.empty());
    ASSERT_TRUE(m_backend.Start(port));
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_THAT(CallLog(), ElementsAre("a:finished"));
}

TEST_F(ServerTest, RetriesKeepTheSignedTimeAndEndInMaxRetriesExceeded) {
    StartServer();
    CreatePlayer();
    // Two forced retries (421 twice: the retry count counts them too), then a
    // HEAD answer asks for an unforced retry beyond the limit.
    m_backend.Script(ScriptedAnswer::Status("", "/gadgets", Server::LIVE_REDIRECT_ERROR, 2));
    Request probe = GadgetRequest();
    // The item first goes out as HEAD; a successful answer to that asks for a retry with the real
    // method.
    probe.doHeadRequest = true;
    std::string key = Queue(probe, "a");
    ASSERT_TRUE(RunUntilCalls(1));
    ASSERT_THAT(CallLog(), ElementsAre("a:error"));
    EXPECT_EQ(m_calls[0].Code(), Server::NETWORK_LOSS);
    ASSERT_NE(m_calls[0].error.Find("status"), nullptr);
    EXPECT_EQ(m_calls[0].error.Find("status")->AsString(), "Max retries exceeded");

    auto seen = m_backend.Requests();
    // Two redirected sends and the one whose good answer asked for a retry. That retry is refused,
    // so no GET goes out.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& r : seen) {
        EXPECT_EQ(r.method, "HEAD");
        // Signing again at each retry would change the time, and with it the text and the hash.
        EXPECT_EQ(r.requestDataText, seen[0].requestDataText) << "same time, same signature";
        EXPECT_EQ(r.requestDataHash, seen[0].requestDataHash);
    }

    // Within the limit a HEAD answer is retried with the request's own method.
    m_calls.clear();
    m_backend.ClearRequests();
    Request head = GadgetRequest("x");
    head.doHeadRequest = true;
    Queue(head, "b");
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_THAT(CallLog(), ElementsAre("b:finished"));
    seen = m_backend.Requests();
    // No forced retries came first this time, so the HEAD answer leads on to the GET that finishes
    // the item.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "HEAD");
    EXPECT_EQ(seen[1].method, "GET");
}

TEST_F(ServerTest, ResponseTimeOutEndsTheItemAndTheLateAnswerIsIgnored) {
    StartServer();
    CreatePlayer();
    m_backend.Script(ScriptedAnswer::Delay("GET", "/gadgets", std::chrono::milliseconds(1500)));
    // The last argument is the response time-out: 0.25 seconds against an answer held back for
    // 1.5.
    std::string key = Queue(GadgetRequest(), "a", 0, 0.25f);
    ASSERT_TRUE(RunUntilCalls(1));
    ASSERT_THAT(CallLog(), ElementsAre("a:error"));
    EXPECT_EQ(m_calls[0].Code(), Server::REQUEST_TIMEOUT);
    ASSERT_NE(m_calls[0].error.Find("status"), nullptr);
    EXPECT_EQ(m_calls[0].error.Find("status")->AsString(), "Max specified timeout reached");
    EXPECT_EQ(StatusOf(key), QueueStatus::TIMEOUT);
    ASSERT_TRUE(m_backend.WaitForRequests(1, std::chrono::seconds(5)));
    PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(m_calls.size(), 1u) << "the answer after the time-out is ignored";

    // An answer in time stops the time-out.
    Queue(GadgetRequest("x"), "b", 0, 5.0f);
    ASSERT_TRUE(RunUntilCalls(2));
    // Ten seconds go past the 5-second time-out of "b", so a timer still running would add an
    // error to the log.
    driver.AdvanceRealTime(10.0);
    driver.RunFor(1.0);
    EXPECT_THAT(CallLog(), ElementsAre("a:error", "b:finished"));
}

TEST_F(ServerTest, FreezeHoldsBackRequestsUntilAnAnswerWithoutTheSwitch) {
    StartServer();
    CreatePlayer();
    bool freeze = true;
    // The handler holds freeze by reference, so changing the local changes the answers that
    // follow.
    m_backend.SetResourceHandler("switch", [&freeze](const TestSupport::BackendRequest&, TestSupport::LoopbackBackend&) {
        TestSupport::BackendAnswer a;
        a.resources.Set("hits", JsonTable{});
        a.resources.Set("order", JsonList{});
        if (freeze) a.resources.Set("extra_data", JsonTable{{"freeze_requests", false}});
        return a;
    });
    Request sw = GadgetRequest();
    sw.endpoint = "switch";
    // Lets this request out while the others are frozen; without it no answer could arrive to lift
    // the freeze.
    sw.ignoreFrozenRequestsFlag = true;
    // Counts over the whole log, so the argument is a running total: 1, 2 and then 3 over the
    // test.
    auto switched = [&](std::size_t times) {
        return RunUntil([&] {
            std::size_t n = 0;
            for (const std::string& c : CallLog()) n += c == "switch:finished";
            return n >= times;
        });
    };
    Queue(sw, "switch");
    ASSERT_TRUE(switched(1));
    EXPECT_TRUE(m_server->GetAuthPlayer().freezeRequests()) << "the member's presence freezes, whatever its value";

    // Frozen: a request without cached answer gets nothing and sends nothing.
    std::string key = Queue(GadgetRequest(), "held");
    // The held request never becomes a queue item, so its key has no status.
    EXPECT_EQ(StatusOf(key), std::nullopt);
    driver.RunFor(1.5);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Seen("/gadgets"), 0u);
    EXPECT_EQ(m_calls.size(), 1u);

    // An exempt request goes out; its answer without the switch unfreezes.
    freeze = false;
    Queue(sw, "switch");
    ASSERT_TRUE(switched(2));
    EXPECT_FALSE(m_server->GetAuthPlayer().freezeRequests());
    Queue(GadgetRequest(), "free");
    // The log already holds two entries for "switch", so back() always has something to read.
    ASSERT_TRUE(RunUntil([&] { return CallLog().back() == "free:finished"; }));

    // Frozen again: a cached answer is final, however old.
    freeze = true;
    Queue(sw, "switch");
    ASSERT_TRUE(switched(3));
    Queue(GadgetRequest(), "cached", 0);
    // Checked without pumping a frame: the callback comes during Queue itself, from the answer
    // that "free" left in the cache.
    EXPECT_EQ(CallLog().back(), "cached:finished");
    driver.RunFor(1.5);
    PumpFor(std::chrono::milliseconds(200));
    // The one request is that of "free". "held" was not sent after the thaw either, and "cached"
    // needed no request.
    EXPECT_EQ(Seen("/gadgets"), 1u);
}

}  // namespace
}  // namespace QueueTest
