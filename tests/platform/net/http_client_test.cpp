/*
 * Tests the HTTP client against real servers on the loopback address, including slow, stalled and
 * refusing ones. A request goes out with Send, is transferred in the background, and its callback
 * runs later inside DispatchCompletions on the calling thread. WaitUntilIdle and WaitForCompletion
 * wait for transfers without running callbacks, so most tests send, wait, and then dispatch.
 * Failures of the transport come back as ordinary responses with status 0 and an error text. The
 * server's handlers run on other threads than the test, so what they share with it is atomic or
 * guarded by the fixture's mutex.
 */
#include "platform/net/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::HttpClient;
using Platform::HttpRequest;
using Platform::HttpRequestId;
using Platform::HttpResponse;

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    // The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
    // back. The socket never listens and is closed before the number is returned, so a connection
    // to it is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Owns one server per test and the routes the tests call. A handler that waits does so on
// m_release, which lets TearDown end it early.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.status = 200;
            res.set_header("X-Single", "one");
            res.set_header("X-Multi", "first");
            // The headers are a multimap, so this adds a second X-Multi line next to the first,
            // which gives the client two values whose order can be checked.
            res.headers.emplace("X-Multi", "second");
            res.set_content("hello body", "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        m_server.Get("/echo-headers", [this](const httplib::Request& req, httplib::Response& res) {
            // This runs on a server thread while the test reads the same list from its own.
            std::lock_guard lock(m_mutex);
            m_seenHeaders.clear();
            for (const auto& [name, value] : req.headers) m_seenHeaders.push_back(name + "=" + value);
            res.set_content("ok", "text/plain");
        });
        auto echoBody = [](const httplib::Request& req, httplib::Response& res) {
            // The three parts are joined by single spaces, and a missing Content-Type reads as
            // empty. A DELETE without type or body therefore answers "DELETE" followed by two
            // spaces.
            res.set_content(req.method + " " + req.get_header_value("Content-Type") + " " + req.body, "text/plain");
        };
        m_server.Post("/echo", echoBody);
        m_server.Put("/echo", echoBody);
        m_server.Delete("/echo", echoBody);
        m_server.Get("/delay", [this](const httplib::Request& req, httplib::Response& res) {
            int millis = std::stoi(req.get_param_value("ms"));
            std::unique_lock lock(m_mutex);
            // A wait on the condition instead of a sleep lets TearDown cut the delay short. The
            // mutex is released while waiting, so several delayed answers can run down side by
            // side.
            m_release.wait_for(lock, std::chrono::milliseconds(millis), [this] { return m_stopping; });
            res.set_content(req.get_param_value("ms"), "text/plain");
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100000, 'b'), "application/octet-stream");
        });
        m_server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        m_server.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.get_param_value("code"));
            res.set_content("status body", "text/plain");
        });
        // `bytes` bytes, one every `ms` milliseconds.
        m_server.Get("/trickle", [](const httplib::Request& req, httplib::Response& res) {
            const std::size_t bytes = std::stoul(req.get_param_value("bytes"));
            const int ms = std::stoi(req.get_param_value("ms"));
            // The provider is called again and again with the offset already sent. Each call
            // sleeps and adds one byte, until the offset reaches `bytes` and done() ends the
            // answer properly.
            res.set_chunked_content_provider("text/plain", [bytes, ms](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= bytes) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return sink.write("t", 1);
            });
        });
        // A few bytes, then silence until the test ends.
        m_server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                // The first call sends five bytes, so the client has seen a status, headers and
                // part of a body before the silence. Returning false afterwards breaks the answer
                // off.
                if (offset == 0) return sink.write("begin", 5);
                std::unique_lock lock(m_mutex);
                m_release.wait_for(lock, 5s, [this] { return m_stopping; });
                return false;
            });
        });
        // Counts transfers running at once.
        auto concurrent = [this](const httplib::Request&, httplib::Response& res) {
            int now = ++m_running;
            int seen = m_maxRunning.load();
            // Raises the maximum without losing a higher value stored by another thread. If now is
            // 2 and seen is 1 but someone has just stored 3, the exchange fails, seen becomes 3
            // and the loop ends.
            while (now > seen && !m_maxRunning.compare_exchange_weak(seen, now)) {
            }
            // Holding each transfer for a while makes those that overlap show up together in the
            // count.
            std::this_thread::sleep_for(100ms);
            --m_running;
            res.set_content("ok", "text/plain");
        };
        m_server.Get("/concurrent", concurrent);
        // A URL without a path, such as one that goes straight from the port to "?x", is requested
        // as "/", so the root has to count as well.
        m_server.Get("/", concurrent);
        m_server.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            // The client's port identifies its connection: two answers with the same port came
            // over the same one.
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        // Redirects to `to` with the status `code`.
        auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"), std::stoi(req.get_param_value("code")));
        };
        m_server.Get("/moved", redirect);
        m_server.Post("/moved", redirect);
        // What the request carried, for checking that a reused handle keeps nothing of the last one.
        auto seen = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " tag=" + req.get_header_value("X-Tag") + " body=" + req.body + " i=" +
                                req.get_param_value("i"),
                            "text/plain");
        };
        m_server.Get("/seen", seen);
        m_server.Post("/seen", seen);
        m_server.Put("/seen", seen);
        // The server closes a connection after this many requests. The limit has to exceed the
        // 400-step chain, or connections would be replaced for reasons that are not the client's.
        m_server.set_keep_alive_max_count(1000);
        m_server.set_tcp_nodelay(true);  // an answer's head and body go out at once, no delayed-ACK stall
        // Binding here, before the thread starts, makes the port known to Url at once. Listening
        // blocks, so it gets a thread of its own, and the loop below waits until requests can be
        // answered.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(1ms);
    }

    void TearDown() override {
        {
            // The flag changes under the mutex so that a handler between checking it and going to
            // sleep cannot miss the notification. Waking the handlers comes before stopping and
            // joining, which would otherwise have to sit out their remaining delays.
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_release.notify_all();
        m_server.stop();
        // There is no thread to join when SetUp gave up because no port could be bound.
        if (m_thread.joinable()) m_thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // Sends one request and dispatches until its callback ran.
    HttpResponse Fetch(HttpClient& client, HttpRequest request) {
        // Stays empty until the callback has run, which can happen only in the dispatch below, on
        // this same thread; no lock is needed.
        std::optional<HttpResponse> result;
        client.Send(std::move(request), [&](const HttpResponse& response) { result = response; });
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // The loop dispatches after each short wait whether or not the client became idle. After
        // ten seconds it gives up, records a failure and returns a default response, so the test
        // goes on instead of hanging.
        while (!result && std::chrono::steady_clock::now() < deadline) {
            client.WaitUntilIdle(100ms);
            client.DispatchCompletions();
        }
        EXPECT_TRUE(result.has_value());
        return result.value_or(HttpResponse{});
    }

    // A starting point for any method: tests overwrite the method, body or limits afterwards. Five
    // seconds is ample for loopback, so a test about a limit sets its own shorter one.
    HttpRequest Get(const std::string& path) {
        HttpRequest request;
        request.url = Url(path);
        request.connectTimeoutSeconds = 5;
        request.stallSeconds = 5;
        return request;
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_release;
    // Guarded by m_mutex and the predicate for waits on m_release.
    bool m_stopping = false;
    // One "name=value" entry per header of the latest /echo-headers request, guarded by m_mutex.
    std::vector<std::string> m_seenHeaders;
    std::atomic<int> m_running{0};
    // The highest number of /concurrent transfers seen together. It is not lowered when transfers
    // end, so a test that measures twice sets it back to 0.
    std::atomic<int> m_maxRunning{0};
};

TEST_F(HttpClientTest, GetAnswersStatusBodyAndHeaders) {
    HttpClient client;
    HttpResponse response = Fetch(client, Get("/hello"));
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.IsSuccess());
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.body, "hello body");
    EXPECT_EQ(response.statusMessage, "OK");
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    // Lookup ignores the case of the name, here and for CONTENT-TYPE below. A missing header gives
    // an empty optional rather than an empty string.
    EXPECT_EQ(response.Header("x-single"), "one");
    EXPECT_EQ(response.Header("CONTENT-TYPE"), "text/plain");
    EXPECT_EQ(response.Headers("X-Multi"), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(response.Header("X-Absent").has_value());
    EXPECT_GT(response.elapsedSeconds, 0.0);
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotFailures) {
    HttpClient client;
    HttpResponse response = Fetch(client, Get("/missing"));
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.IsSuccess());
    // The error text is kept for transport failures; a 404 is a complete answer with its body
    // intact, and IsSuccess is what tells it apart.
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.body, "no such thing");
    EXPECT_EQ(response.statusMessage, "Not Found");
}

TEST_F(HttpClientTest, RequestHeadersReachTheServer) {
    HttpClient client;
    HttpRequest request = Get("/echo-headers");
    request.headers = {{"X-Api-Key", "abc"}, {"Accept", "application/json"}};
    ASSERT_EQ(Fetch(client, request).status, 200);
    std::lock_guard lock(m_mutex);
    auto has = [&](const std::string& line) {
        return std::find(m_seenHeaders.begin(), m_seenHeaders.end(), line) != m_seenHeaders.end();
    };
    EXPECT_TRUE(has("X-Api-Key=abc"));
    EXPECT_TRUE(has("Accept=application/json"));
}

TEST_F(HttpClientTest, BodiesAreSentWithTheirMethod) {
    HttpClient client;
    struct Case {
        const char* method;
        const char* body;
        const char* expected;
    };
    const Case cases[] = {
        {"POST", "{\"a\":1}", "POST application/json {\"a\":1}"},
        {"PUT", "put-body", "PUT application/json put-body"},
        {"DELETE", "", "DELETE  "},
    };
    for (const auto& c : cases) {
        HttpRequest request = Get("/echo");
        request.method = c.method;
        request.body = c.body;
        // The DELETE case has an empty body and so gets no Content-Type, which is why its expected
        // answer ends in two spaces.
        if (*c.body) request.headers.push_back({"Content-Type", "application/json"});
        HttpResponse response = Fetch(client, request);
        EXPECT_EQ(response.status, 200) << c.method;
        EXPECT_EQ(response.body, c.expected) << c.method;
    }
    // A body large enough for curl to consider a 100-continue round.
    HttpRequest large = Get("/echo");
    large.method = "POST";
    large.body = std::string(2 * 1024 * 1024, 'L');
    large.headers.push_back({"Content-Type", "text/plain"});
    // Comparing the full 2 MiB echo shows that the upload neither lost nor repeated a part.
    EXPECT_EQ(Fetch(client, large).body, "POST text/plain " + large.body);
}

TEST_F(HttpClientTest, SilentServerStallsWithStatusZero) {
    HttpClient client;
    HttpRequest request = Get("/delay?ms=3000");
    // The server would answer after 3 seconds. Status 0 in under 2 seconds therefore means that
    // the 0.3 second stall limit ended the wait, before a single byte had arrived.
    request.stallSeconds = 0.3;
    HttpResponse response = Fetch(client, request);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(response.body, "");
    EXPECT_LT(response.elapsedSeconds, 2.0);
}

TEST_F(HttpClientTest, UnreachableHostCompletesWithStatusZeroAndErrorText) {
    HttpClient client;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    request.connectTimeoutSeconds = 5;
    HttpResponse response = Fetch(client, request);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(response.body, "");
    EXPECT_FALSE(response.IsSuccess());
}

TEST_F(HttpClientTest, CallbacksRunOnlyInDispatchInCompletionOrder) {
    HttpClient client;
    std::vector<std::string> order;
    std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;
    // Sent slowest first, so the order of completion, 50, 300, 600, differs from the order of
    // sending and the two cannot be confused.
    for (int ms : {600, 50, 300}) {
        client.Send(Get("/delay?ms=" + std::to_string(ms)), [&](const HttpResponse& response) {
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            order.push_back(response.body);
        });
    }
    // A request stays pending until its callback has been dispatched, not just until its transfer
    // ends.
    EXPECT_EQ(client.PendingCount(), 3u);
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    EXPECT_TRUE(order.empty());  // nothing runs outside the dispatch
    EXPECT_EQ(client.DispatchCompletions(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"50", "300", "600"}));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(client.PendingCount(), 0u);
    EXPECT_EQ(client.DispatchCompletions(), 0u);
}

TEST_F(HttpClientTest, ThrowingCallbackLeavesTheRestQueued) {
    HttpClient client;
    std::vector<int> ran;
    client.Send(Get("/delay?ms=10"), [&](const HttpResponse&) {
        ran.push_back(1);
        throw std::runtime_error("handler failed");
    });
    // Waiting before the second send fixes the order of completion, so the throwing callback is
    // certain to be dispatched first.
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    client.Send(Get("/delay?ms=10"), [&](const HttpResponse&) { ran.push_back(2); });
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    EXPECT_THROW(client.DispatchCompletions(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<int>{1});
    // The throwing callback was used up by its own round and does not run again; the one behind it
    // was kept and is the single completion left.
    EXPECT_EQ(client.DispatchCompletions(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(HttpClientTest, CompletionsLeftByAThrowingRoundGoFirstAndOneCancelledMeanwhileNeverRuns) {
    HttpClient client;
    std::vector<std::string> ran;
    std::map<std::string, HttpRequestId> ids;
    // Sent one after another, so they complete in this order.
    auto sendAndFinish = [&](const std::string& name, HttpClient::Callback callback) {
        ids[name] = client.Send(Get("/delay?ms=5"), std::move(callback));
        // A fatal assertion leaves just this lambda, not the test around it. Being idle here means
        // the transfer is over while its completion still waits for dispatch.
        ASSERT_TRUE(client.WaitUntilIdle(10s));
    };
    sendAndFinish("a", [&](HttpResponse&&) {
        ran.push_back("a");
        // "c" awaits dispatch in this very round.
        EXPECT_TRUE(client.Cancel(ids.at("c")));
        throw std::runtime_error("handler failed");
    });
    for (const char* name : {"b", "c", "d"})
        sendAndFinish(name, [&ran, name](HttpResponse&&) { ran.push_back(name); });
    EXPECT_THROW(client.DispatchCompletions(), std::runtime_error);
    EXPECT_EQ(ran, std::vector<std::string>{"a"});
    EXPECT_TRUE(client.WaitForCompletion(0ms));  // "b" and "d" still wait
    // "a" was used up by throwing and "c" was cancelled, which leaves two of the four.
    EXPECT_EQ(client.PendingCount(), 2u);
    // Completed after the round stopped: dispatched after the ones it left.
    sendAndFinish("e", [&](HttpResponse&&) { ran.push_back("e"); });
    EXPECT_EQ(client.DispatchCompletions(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "d", "e"}));
    // A second cancel finds nothing, which shows that the first one removed the request for good.
    EXPECT_FALSE(client.Cancel(ids.at("c")));
    EXPECT_FALSE(client.WaitForCompletion(0ms));
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
    HttpClient client;
    int calls = 0;
    auto running = client.Send(Get("/delay?ms=2000"), [&](const HttpResponse&) { ++calls; });
    auto finished = client.Send(Get("/hello"), [&](const HttpResponse&) { ++calls; });
    // Long enough for /hello to finish while the two-second request is still running, so the two
    // cancels below meet different states: a live transfer and a finished answer awaiting
    // dispatch.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(client.Cancel(running));
    ASSERT_TRUE(client.WaitUntilIdle(1s));  // the slow one was dropped, not waited for
    EXPECT_TRUE(client.Cancel(finished));
    EXPECT_FALSE(client.Cancel(finished));
    // An id that was not handed out is refused like one already cancelled.
    EXPECT_FALSE(client.Cancel(12345));
    EXPECT_EQ(client.DispatchCompletions(), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, CancelledRequestsOfALargeBatchNeverCallBackWhereverTheyWait) {
    HttpClient client;
    std::vector<HttpRequestId> ids;
    std::set<HttpRequestId> called;
    for (int i = 0; i < 60; ++i) {
        // The slot is made before sending, and the callback looks its id up by index when it runs.
        // A reference to the element would go stale as the vector grows with later sends.
        ids.push_back(0);
        ids.back() = client.Send(Get("/hello"), [&, i](HttpResponse&&) { called.insert(ids[i]); });
    }
    // Some are still unsent, some wait for a slot, some run or are done.
    std::set<HttpRequestId> cancelled;
    // Takes indices 3, 10, 17 and so on up to 59, nine of the sixty, so 51 callbacks should run.
    // The short pause at 24 gives the client time to move on, so that later cancels meet requests
    // in other stages than the first three.
    for (std::size_t i = 3; i < ids.size(); i += 7) {
        if (i == 24) std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(client.Cancel(ids[i]));
        cancelled.insert(ids[i]);
    }
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    client.DispatchCompletions();
    // The counts show that no other request was lost along with the cancelled ones; the loop below
    // shows that none of the cancelled ids called back.
    EXPECT_EQ(called.size(), ids.size() - cancelled.size());
    for (HttpRequestId id : cancelled) EXPECT_EQ(called.count(id), 0u) << id;
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpClientTest, DestructionDoesNotWaitForPendingTransfers) {
    auto start = std::chrono::steady_clock::now();
    {
        HttpClient client;
        HttpRequest request = Get("/delay?ms=5000");
        // With a stall limit of 30 seconds and an answer due after 5, nothing but the destructor
        // can end this transfer within the 2 seconds allowed. The inner block makes the destructor
        // run before the time is taken.
        request.stallSeconds = 30;
        client.Send(request, [](const HttpResponse&) { FAIL() << "must not run"; });
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(HttpClientTest, UnsafeOrOversizedRequestsFailCleanly) {
    HttpClient client;
    struct Case {
        const char* name;
        HttpRequest request;
    };
    HttpRequest injected = Get("/hello");
    // Sent as it stands, the line break would end this header and start a second one.
    injected.headers = {{"X-Evil", "a\r\nX-Injected: yes"}};
    HttpRequest badName = Get("/hello");
    badName.headers = {{"Bad Name", "x"}};
    HttpRequest badMethod = Get("/hello");
    badMethod.method = "GET /other HTTP/1.1\r\n";
    HttpRequest fileScheme;
    fileScheme.url = "file:///etc/passwd";
    HttpRequest tooBig = Get("/big");
    tooBig.maxBodyBytes = 1000;
    // Each of these must come back through the callback like any other failure. The first four
    // concern the request itself; the last fails once the 100000-byte answer passes its limit of
    // 1000.
    const Case cases[] = {{"header injection", injected},
                          {"header name", badName},
                          {"method", badMethod},
                          {"file scheme", fileScheme},
                          {"body limit", tooBig}};
    for (const auto& c : cases) {
        HttpResponse response = Fetch(client, c.request);
        EXPECT_EQ(response.status, 0) << c.name;
        EXPECT_FALSE(response.error.empty()) << c.name;
        EXPECT_EQ(response.body, "") << c.name;
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOverHttp) {
    HttpClient client;
    HttpResponse response = Fetch(client, Get("/redirect"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello body");
    // Headers come from the final answer, not from the redirect before it.
    EXPECT_EQ(response.Header("X-Single"), "one");

    HttpRequest noFollow = Get("/redirect");
    noFollow.redirects = Platform::RedirectRule::Never;
    // With following turned off, the 302 itself is the answer.
    EXPECT_EQ(Fetch(client, noFollow).status, 302);
}

TEST_F(HttpClientTest, HttpsToAPlainServerFailsTheHandshake) {
    HttpClient client;
    HttpRequest request;
    // The port speaks plain HTTP, so the connection succeeds and the TLS handshake is what fails.
    request.url = "https://127.0.0.1:" + std::to_string(m_port) + "/hello";
    request.connectTimeoutSeconds = 5;
    HttpResponse response = Fetch(client, request);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(HttpClientTest, ErrorTextIsTheTransportErrorOrTheStatusLineOfAnErrorStatus) {
    HttpClient client;
    struct Case {
        int code;
        const char* errorText;
    } cases[] = {
        {200, ""},
        {201, ""},
        {404, "HTTP/1.1 404 Not Found"},
        {500, "HTTP/1.1 500 Internal Server Error"},
        {503, "HTTP/1.1 503 Service Unavailable"},
    };
    // The table holds the two meanings of an answered request: a success gives no text, an error
    // status gives its whole status line. A refused connection, tried afterwards, has no status
    // line and gives the transport error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HttpResponse response = Fetch(client, Get("/status?code=" + std::to_string(c.code)));
        EXPECT_EQ(response.status, c.code);
        EXPECT_EQ(response.ErrorText(), c.errorText);
    }
    HttpRequest refused;
    refused.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    HttpResponse failed = Fetch(client, refused);
    EXPECT_FALSE(failed.ErrorText().empty());
    EXPECT_EQ(failed.ErrorText(), failed.error);
    EXPECT_EQ(HttpResponse{}.ErrorText(), "");  // nothing known yet
}

TEST_F(HttpClientTest, SlowTransferThatKeepsMovingCompletesAndAStalledOneFails) {
    HttpClient client;
    // 25 bytes over about a second: five stall windows long, never a window without a byte.
    HttpRequest slow = Get("/trickle?bytes=25&ms=40");
    // At 40 ms a byte, about five bytes arrive in each 0.2 second window. The whole takes about a
    // second, so a limit on total time of the same length would have cut it off.
    slow.stallSeconds = 0.2;
    HttpResponse done = Fetch(client, slow);
    EXPECT_EQ(done.status, 200) << done.error;
    EXPECT_EQ(done.body, std::string(25, 't'));
    EXPECT_GT(done.elapsedSeconds, 0.6);

    // Asking for more than a byte per window ends the same trickle.
    HttpRequest tooSlow = Get("/trickle?bytes=25&ms=40");
    tooSlow.stallSeconds = 0.2;
    // The same five or so bytes per window now fall short of the 20 asked for, so a transfer that
    // still moves counts as stalled.
    tooSlow.stallMinBytes = 20;
    HttpResponse cut = Fetch(client, tooSlow);
    EXPECT_EQ(cut.status, 0);
    EXPECT_NE(cut.error.find("stalled"), std::string::npos) << cut.error;

    // An answer that stops half-way fails soon after the window, with no body.
    HttpRequest stalled = Get("/stall");
    stalled.stallSeconds = 0.2;
    HttpResponse failed = Fetch(client, stalled);
    EXPECT_EQ(failed.status, 0);
    // The five bytes that did arrive are dropped; a failed answer does not carry part of a body.
    EXPECT_EQ(failed.body, "");
    EXPECT_NE(failed.error.find("stalled"), std::string::npos) << failed.error;
    EXPECT_LT(failed.elapsedSeconds, 2.0);
}

TEST_F(HttpClientTest, ConnectionThatCannotBeSetUpEndsAtTheConnectLimit) {
    // A listener that accepts nothing, its queue filled: a further connection attempt hangs.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i) {
        // Non-blocking sockets let connect return at once even when the attempt is left hanging.
        // Eight attempts are more than a queue with a backlog of 0 holds, so the client's own
        // attempt finds no room.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }

    HttpClient client;
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    request.connectTimeoutSeconds = 0.3;
    request.stallSeconds = 0;  // only the connect limit can end it
    HttpResponse response = Fetch(client, request);
    // The fillers and the listener must stay open until the answer is in. Closing the listener
    // earlier would turn the hanging attempt into a refused one, and the connect limit would go
    // untested.
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_LT(response.elapsedSeconds, 3.0) << response.error;
}

TEST_F(HttpClientTest, BodyLimitHoldsAtItsExactBoundary) {
    HttpClient client;
    struct Case {
        // The limit is inclusive: a body of 100000 bytes passes at 100000 and fails at 99999.
        std::size_t limit;
        bool fits;
    } cases[] = {{100000, true}, {99999, false}, {100001, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        HttpRequest request = Get("/big");
        request.maxBodyBytes = c.limit;
        HttpResponse response = Fetch(client, request);
        EXPECT_EQ(response.status, c.fits ? 200 : 0);
        EXPECT_EQ(response.body.size(), c.fits ? 100000u : 0u);
        EXPECT_EQ(response.error.empty(), c.fits) << response.error;
        // The flag lets a caller tell an oversized body from other failures, which also have
        // status 0.
        EXPECT_EQ(response.bodyTooLarge, !c.fits);
    }
}

TEST_F(HttpClientTest, AnswersInFlightShareOneMemoryCap) {
    Platform::HttpClientOptions options;
    // Room for one 100000-byte answer but not for two, which would need 200000.
    options.maxBodyBytesInFlight = 150000;
    HttpClient client(options);
    std::vector<HttpResponse> answers;
    auto keep = [&](HttpResponse&& response) { answers.push_back(std::move(response)); };

    client.Send(Get("/big"), keep);
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    EXPECT_EQ(client.BodyBytesInFlight(), 100000u);  // finished, awaiting dispatch
    client.Send(Get("/big"), keep);                // would hold 200000 together
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    // The answer that did not fit is a completion too, delivered with status 0, so both callbacks
    // run.
    EXPECT_EQ(client.DispatchCompletions(), 2u);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].body.size(), 100000u);
    EXPECT_EQ(answers[1].status, 0);
    EXPECT_NE(answers[1].error.find("in flight"), std::string::npos) << answers[1].error;
    // Dispatching gives the share back even though the test keeps the bodies; from then on they
    // belong to the receiver and no longer count.
    EXPECT_EQ(client.BodyBytesInFlight(), 0u);

    // Once the first answer was handed over, the next one fits again.
    client.Send(Get("/big"), keep);
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    client.DispatchCompletions();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].body.size(), 100000u);

    // A cancelled answer gives its share back too.
    auto id = client.Send(Get("/big"), keep);
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    EXPECT_TRUE(client.Cancel(id));
    // The answer was cancelled after it finished and before it was dispatched, so no callback
    // could have released its bytes.
    EXPECT_EQ(client.BodyBytesInFlight(), 0u);
}

TEST_F(HttpClientTest, TransfersPerHostAreCappedAndConnectionsReused) {
    Platform::HttpClientOptions options;
    options.maxTransfersPerHost = 2;
    HttpClient client(options);
    int done = 0;
    // Six requests at a cap of two run in about three rounds of 100 ms each.
    for (int i = 0; i < 6; ++i)
        client.Send(Get("/concurrent"), [&](HttpResponse&& response) {
            EXPECT_EQ(response.status, 200);
            ++done;
        });
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    client.DispatchCompletions();
    EXPECT_EQ(done, 6);
    // Exactly 2 says two things: the cap was not exceeded, and transfers did run in parallel up to
    // it.
    EXPECT_EQ(m_maxRunning.load(), 2);

    // One after another, every request rides the same kept connection.
    std::set<std::string> ports;
    for (int i = 0; i < 5; ++i) ports.insert(Fetch(client, Get("/port")).body);
    // The set keeps distinct ports, so a size of 1 after five requests means that a single
    // connection carried them all.
    EXPECT_EQ(ports.size(), 1u);
}

TEST_F(HttpClientTest, OneOriginHoweverItsUrlsAreSpelledSharesOneCap) {
    Platform::HttpClientOptions options;
    options.maxTransfersPerHost = 1;
    HttpClient client(options);
    const std::string port = std::to_string(m_port);
    // They differ in the case of the scheme and in having a path, a query or a fragment, while
    // host and port stay the same. If any part of that were taken for a different origin, it would
    // get a slot of its own and the maximum would rise above 1.
    const std::string urls[] = {
        "http://127.0.0.1:" + port + "/concurrent",   "HTTP://127.0.0.1:" + port + "/concurrent?a=1",
        "http://127.0.0.1:" + port + "?x",            "http://127.0.0.1:" + port + "#f",
        "Http://127.0.0.1:" + port + "/concurrent?b=2",
    };
    int done = 0;
    for (const std::string& url : urls) {
        HttpRequest request = Get("/");
        request.url = url;
        client.Send(request, [&](HttpResponse&&) { ++done; });
    }
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    client.DispatchCompletions();
    EXPECT_EQ(done, 5);
    EXPECT_EQ(m_maxRunning.load(), 1);

    // Another host name is another origin, with a slot of its own.
    m_maxRunning = 0;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        HttpRequest request = Get("/concurrent");
        request.url = std::string("http://") + host + ":" + port + "/concurrent";
        // Both names lead to the same server, whose counter therefore sees both transfers at once
        // if the client gives each name its own slot.
        client.Send(request, [&](HttpResponse&& response) { EXPECT_EQ(response.status, 200) << response.error; });
    }
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    client.DispatchCompletions();
    EXPECT_EQ(m_maxRunning.load(), 2);
}

TEST_F(HttpClientTest, WaitForCompletionWakesOnACompletionAndTimesOutWithoutOne) {
    HttpClient client;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.WaitForCompletion(50ms));  // nothing sent
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);

    // Keeps running to the end of the test, which shows that the later wait is ended by any one
    // completion and not by the client becoming idle. It is also the one request still pending in
    // the last check.
    client.Send(Get("/delay?ms=3000"), [](HttpResponse&&) {});
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.WaitForCompletion(100ms));  // one running, none finished
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);

    // A finished one ends the wait long before its limit.
    std::string body;
    client.Send(Get("/delay?ms=100"), [&](HttpResponse&& response) { body = response.body; });
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.WaitForCompletion(30s));
    // The limit is far above the 100 ms the answer needs and far below the 30 seconds allowed, so
    // a slow machine passes while a missed wake-up does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(body.empty());  // waiting runs no callback
    EXPECT_TRUE(client.WaitForCompletion(0ms));  // still waiting for dispatch
    EXPECT_EQ(client.DispatchCompletions(), 1u);
    EXPECT_EQ(body, "100");
    // The wait reports completions not yet dispatched; once the dispatch has taken the last one,
    // it finds nothing again.
    EXPECT_FALSE(client.WaitForCompletion(0ms));
    EXPECT_EQ(client.PendingCount(), 1u);
}

// Each answer's callback sends the next request, as a chain of calls to a back
// end does; between answers the calling thread sleeps in WaitForCompletion.
// With one transfer at a time the same pooled handle carries the chain, so
// each request must go out with nothing of what the one before set on it.
TEST_F(HttpClientTest, LongChainKeepsEveryAnswerOnceInOrderAndNothingOfTheRequestBefore) {
    Platform::HttpClientOptions options;
    // One transfer at a time also keeps the order of the answers the same as the order of sending.
    options.maxTransfersPerHost = 1;
    HttpClient client(options);
    struct Step {
        const char* method;
        const char* tag;  // X-Tag header; none when empty
        const char* body;
        const char* expected;  // the answer, before " i=<index>"
    };
    // Neighbours are chosen so that leftovers would show: a GET after a POST with tag and body, a
    // PUT without the tag, a GET after a HEAD. A HEAD answer has no body, so its expected text is
    // empty.
    const Step steps[] = {
        {"GET", "", "", "GET tag= body="},        {"POST", "t1", "posted", "POST tag=t1 body=posted"},
        {"GET", "", "", "GET tag= body="},        {"PUT", "", "put", "PUT tag= body=put"},
        {"GET", "t2", "", "GET tag=t2 body="},    {"GET", "", "", "GET tag= body="},
        {"HEAD", "", "", ""},                     {"GET", "", "", "GET tag= body="},
    };
    constexpr int CHAIN = 400;
    // The steps repeat every eight requests. Request 9 uses step 1, a POST with tag t1, and should
    // answer "POST tag=t1 body=posted i=9".
    auto requestFor = [&](int i) {
        const Step& step = steps[i % std::size(steps)];
        HttpRequest request = Get("/seen?i=" + std::to_string(i));
        request.method = step.method;
        if (*step.tag) request.headers.push_back({"X-Tag", step.tag});
        request.body = step.body;
        return request;
    };
    std::vector<std::string> answers;
    std::vector<std::string> expected;
    std::set<HttpRequestId> cancelled;
    int cancelledCalls = 0;
    // The callback names itself through a reference, so `next` has to outlive the last answer.
    HttpClient::Callback next = [&](HttpResponse&& response) {
        answers.push_back(response.body);
        // The number of answers so far is also the index of the next request: after answer 0 is
        // stored, i is 1. Reaching 400 ends the chain.
        const int i = static_cast<int>(answers.size());
        if (i == CHAIN) return;
        if (i % 50 == 0) {
            // A request sent and cancelled at once never answers and leaves the chain as it was.
            HttpRequestId dropped = client.Send(requestFor(i), [&](HttpResponse&&) { ++cancelledCalls; });
            EXPECT_TRUE(client.Cancel(dropped));
            cancelled.insert(dropped);
        }
        // Sent from inside a callback, while the dispatch that called it is still running; the
        // client has to accept that.
        client.Send(requestFor(i), next);
    };
    for (int i = 0; i < CHAIN; ++i) {
        const Step& step = steps[i % std::size(steps)];
        // The index is appended to each answer but that of a HEAD, so a lost, doubled or swapped
        // answer makes the lists differ.
        expected.push_back(*step.expected ? std::string(step.expected) + " i=" + std::to_string(i) : "");
    }
    // The first request starts the chain by hand; each later one is sent by the callback before
    // it.
    client.Send(requestFor(0), next);
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (answers.size() < static_cast<std::size_t>(CHAIN) && std::chrono::steady_clock::now() < deadline) {
        // A chained answer that arrives while its callback's round still runs is dispatched in that round.
        if (client.WaitForCompletion(1s)) {
            EXPECT_GE(client.DispatchCompletions(), 1u);
        }
    }
    EXPECT_EQ(answers, expected);
    // Cancels happen at 50, 100 and so on up to 350. At 400 the callback returns before it gets
    // there. As a set, it also shows that the seven ids differ.
    EXPECT_EQ(cancelled.size(), 7u);
    ASSERT_TRUE(client.WaitUntilIdle(10s));
    EXPECT_EQ(client.DispatchCompletions(), 0u);  // nothing doubled
    EXPECT_EQ(cancelledCalls, 0);
    EXPECT_EQ(client.PendingCount(), 0u);
}

// Adds a second server on another port, which makes it another origin. It records each request it
// gets, so a test can tell what was carried over to it.
class RedirectTest : public HttpClientTest {
protected:
    void SetUp() override {
        HttpClientTest::SetUp();
        // Runs on the second server's threads and uses the base fixture's mutex for m_elsewhere.
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            m_elsewhere.push_back(req.method + " " + req.path + " body=" + req.body +
                                  " x-signature=" + req.get_header_value("X-Signature"));
            res.set_content("elsewhere", "text/plain");
        };
        m_other.Get("/landing", record);
        m_other.Post("/landing", record);
        m_otherPort = m_other.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_otherPort, 0);
        m_otherThread = std::thread([this] { m_other.listen_after_bind(); });
        while (!m_other.is_running()) std::this_thread::sleep_for(1ms);
    }
    void TearDown() override {
        // The second server is stopped and joined before the base class takes down its own; after
        // the join no handler can touch m_elsewhere or the mutex.
        m_other.stop();
        if (m_otherThread.joinable()) m_otherThread.join();
        HttpClientTest::TearDown();
    }
    // A signed POST to this server that redirects (with `code`) to `to`.
    HttpRequest SignedPost(const std::string& to, int code) {
        // The target is itself a URL, so it is encoded to arrive as a single parameter.
        HttpRequest request = Get("/moved?code=" + std::to_string(code) + "&to=" + httplib::detail::encode_query_param(to));
        request.method = "POST";
        request.body = "signed-body";
        request.headers = {{"X-Signature", "secret-hash"}, {"Content-Type", "text/plain"}};
        return request;
    }
    std::string Elsewhere() const { return "http://127.0.0.1:" + std::to_string(m_otherPort) + "/landing"; }

    httplib::Server m_other;
    std::thread m_otherThread;
    int m_otherPort = 0;
    std::vector<std::string> m_elsewhere;
};

TEST_F(RedirectTest, RedirectToAnotherOriginIsAnsweredAsItCameAndNothingGoesThere) {
    HttpClient client;
    // These five codes include both kinds, those that may turn a POST into a GET and those that
    // keep it. None may carry the signed request to another origin.
    for (int code : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(code);
        HttpResponse response = Fetch(client, SignedPost(Elsewhere(), code));
        EXPECT_EQ(response.status, code);
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // text begins with the status line of the redirect.
        EXPECT_EQ(response.ErrorText().rfind("HTTP/1.1 " + std::to_string(code), 0), 0u) << response.ErrorText();
    }
    std::lock_guard lock(m_mutex);
    EXPECT_TRUE(m_elsewhere.empty());
}

TEST_F(RedirectTest, SameOriginRedirectsKeepOrDropTheBodyByStatus) {
    HttpClient client;
    struct Case {
        int code;
        // What /echo reports, so it shows the method, the Content-Type and the body of the request
        // as it arrived after the redirect.
        const char* body;
    } cases[] = {
        {307, "POST text/plain signed-body"},  // method and body kept
        {308, "POST text/plain signed-body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HttpResponse response = Fetch(client, SignedPost(Url("/echo"), c.code));
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, c.body);
    }
    // 303 turns the call into a GET of the new place.
    HttpResponse seeOther = Fetch(client, SignedPost(Url("/hello"), 303));
    EXPECT_EQ(seeOther.status, 200);
    EXPECT_EQ(seeOther.body, "hello body");
}

TEST_F(RedirectTest, AnyOriginRuleGoesThereAsAPlainGet) {
    HttpClient client;
    // A 307 would keep method and body within one origin. With this rule the other origin gets a
    // GET without the body and without the signature header, so the signed data stays behind even
    // though the redirect is followed.
    HttpRequest request = SignedPost(Elsewhere(), 307);
    request.redirects = Platform::RedirectRule::AnyOrigin;
    HttpResponse response = Fetch(client, request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "elsewhere");
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_elsewhere, (std::vector<std::string>{"GET /landing body= x-signature="}));
}

}  // namespace
