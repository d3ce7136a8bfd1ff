#pragma once
// HTTP client on libcurl. One worker thread runs every transfer; finished
// requests wait in a queue until the main thread calls DispatchCompletions(),
// which runs their callbacks in the order the transfers completed.
// Only http and https are spoken; certificates and host names are verified.
// Curl handles and connections are kept and reused; at most a few transfers
// run at once per host (HttpClientOptions).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

// Which redirects a transfer follows (never from https to http, at most 10 hops).
enum class RedirectRule {
    // Every 3xx answer is the answer.
    Never,
    // Only to the same scheme, host and port; a redirect elsewhere is answered
    // as it came, so a signed body or the request's headers never go there.
    SameOrigin,
    // Anywhere; a hop to another origin goes out as a plain GET without the
    // request's headers and body.
    AnyOrigin,
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    // Sent in this order; a name given twice is sent twice.
    std::vector<HttpHeader> headers;
    // Sent for POST, PUT and PATCH, and for any method when not empty.
    std::string body;
    // Limit on setting up the connection (name look-up, TCP, TLS); 0 or less for the library's own.
    double connectTimeoutSeconds = 15.0;
    // Stall limit instead of a cap on the whole transfer: the transfer fails
    // when fewer than stallMinBytes bytes moved (up or down) over the last
    // stallSeconds, counted from its start. A slow transfer that keeps moving
    // completes however long it takes. 0 or less for no limit.
    double stallSeconds = 30.0;
    std::size_t stallMinBytes = 1;
    // Certificate authorities to trust instead of the system's (a PEM file).
    std::string caBundlePath;
    RedirectRule redirects = RedirectRule::SameOrigin;
    // A longer answer body fails the request, so a hostile server cannot exhaust memory.
    std::size_t maxBodyBytes = 64u * 1024u * 1024u;
};

struct HttpResponse {
    // HTTP status code; 0 when no HTTP answer was received.
    long status = 0;
    // The answer's status line ("HTTP/1.1 200 OK") and its reason phrase ("OK").
    std::string statusLine;
    std::string statusMessage;
    // In the order received (of the last answer when redirects were followed).
    std::vector<HttpHeader> headers;
    std::string body;
    // Transport failure text (connection, time-out, certificate, ...); empty when an answer arrived.
    std::string error;
    // The answer's body passed HttpRequest::maxBodyBytes (status 0, no body):
    // the server did answer, so trying again would only fetch it again.
    bool bodyTooLarge = false;
    double elapsedSeconds = 0.0;

    // First value of the header `name`, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    std::vector<std::string> Headers(std::string_view name) const;
    bool IsSuccess() const { return error.empty() && status >= 200 && status < 300; }
    // What went wrong, as the platform tells it: the transport error, or for an
    // answer with a status outside 2xx its status line ("HTTP/1.1 500 Internal
    // Server Error"); empty for a 2xx answer and while nothing is known.
    std::string ErrorText() const;
};

struct HttpClientOptions {
    // Transfers running at once to one scheme, host and port; the rest wait
    // their turn in the order sent. Connections are kept and reused.
    std::size_t maxTransfersPerHost = 4;
    // Answer bodies held at once across every transfer, running or awaiting
    // dispatch; a transfer whose body would pass it fails (status 0), so many
    // large answers together cannot exhaust memory either.
    std::size_t maxBodyBytesInFlight = 128u * 1024u * 1024u;
};

using HttpRequestId = uint64_t;

class HttpClient {
public:
    // The answer is handed over (moved) to the callback.
    using Callback = std::function<void(HttpResponse&&)>;

    explicit HttpClient(HttpClientOptions options = {});
    // Stops the worker; callbacks of unfinished or undispatched requests never run.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request and returns at once; the callback runs later inside
    // DispatchCompletions() on the calling (main) thread.
    HttpRequestId Send(HttpRequest request, Callback callback);
    // Drops a request that has not been dispatched yet: its callback never runs.
    // False when the id is unknown or already dispatched.
    bool Cancel(HttpRequestId id);
    // Runs the callbacks of finished requests, oldest completion first; answers
    // how many ran. A callback that throws stops the round (the exception
    // reaches the caller); the remaining completions stay queued.
    std::size_t DispatchCompletions();
    // Requests sent and not yet dispatched or cancelled.
    std::size_t PendingCount() const;
    // Waits until no transfer is running (every pending request awaits dispatch).
    bool WaitUntilIdle(std::chrono::milliseconds timeout);
    // Sleeps (without spinning) until at least one finished request awaits
    // dispatch or the time-out passes; true when one does, at once when one
    // already does. The worker wakes the waiter as it hands a completion over,
    // so a main thread with nothing to do until its next frame may wait here
    // and dispatch as soon as it returns true (a chain of requests then costs a
    // round trip per link, not a frame).
    bool WaitForCompletion(std::chrono::milliseconds timeout);
    // Bytes of answer bodies held now, running or awaiting dispatch.
    std::size_t BodyBytesInFlight() const;
    // Stops the worker thread now (also done by the destructor).
    void Shutdown();

private:
    struct Submitted {
        HttpRequestId id;
        HttpRequest request;
    };
    struct Completed {
        HttpRequestId id;
        HttpResponse response;
        std::size_t heldBytes = 0;  // counted in m_bodyBytes until dispatched or dropped
        // The request as sent, back to the thread that made it, which frees it
        // there: memory freed on another thread than the one that allocated it
        // piles up in that thread's heap, and a later allocation there pays for
        // sorting it all at once.
        HttpRequest spent;
    };

    // The worker thread's loop and everything only that thread touches (in the .cpp).
    class Worker;

    void Run();  // body of m_worker: runs a Worker until Shutdown()
    void Release(std::size_t bytes);
    // Whether a completion awaits dispatch; under m_mutex.
    bool AwaitingDispatch() const { return m_dispatchNext < m_dispatching.size() || !m_completed.empty(); }
    // Ends the worker's wait in the multi handle; any thread.
    void WakeWorker();

    // Guards the fields from m_submitted to m_wakePending, shared by the calling
    // thread and the worker. Neither side calls curl or a callback while holding it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;  // a first completion arrived, or m_inFlight fell to 0
    // Sent, not yet taken by the worker, which swaps it for an empty vector of
    // its own: neither side allocates nor frees under the lock once the two
    // have grown.
    std::vector<Submitted> m_submitted;
    // Awaiting dispatch, oldest first: m_dispatching from m_dispatchNext on,
    // then m_completed. The worker appends to m_completed; a dispatch round
    // swaps the two once m_dispatching is used up. Both keep their room, so
    // handing a completion over allocates and frees nothing once they have
    // grown (the worker grows m_completed, and only the worker).
    std::vector<Completed> m_completed;
    std::vector<Completed> m_dispatching;
    std::size_t m_dispatchNext = 0;
    // Every request not yet dispatched or cancelled. Nodes are made and
    // destroyed outside the lock (node handles), only linked in and out under it.
    std::map<HttpRequestId, Callback> m_callbacks;
    std::set<HttpRequestId> m_cancelled;  // cancelled while the worker holds them; dropped as they end
    std::size_t m_inFlight = 0;  // submitted, not yet completed
    HttpRequestId m_nextId = 1;
    bool m_stopping = false;
    bool m_wakePending = false;  // a wake-up of the worker is on its way
    // Not locked: the options never change, the byte count is atomic.
    const HttpClientOptions m_options;
    std::atomic<std::size_t> m_bodyBytes{0};  // answer bodies held, see HttpClientOptions
    // CURLM*, made and freed by the client; only the worker drives it, other
    // threads only wake it (curl_multi_wakeup may be called from any thread).
    void* m_multi = nullptr;
    // An event counter the worker waits on beside its transfers, made and
    // closed by the client; waking through it costs one write and one read
    // (curl's own wake-up pair, the fallback when it is -1, costs more).
    int m_wakeFd = -1;
    std::thread m_worker;
};

}  // namespace Platform
