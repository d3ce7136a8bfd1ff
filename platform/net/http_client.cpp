#include "platform/net/http_client.h"

#include <curl/curl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace Platform {

namespace {

std::once_flag s_curlInit;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// RFC 9110 token characters (methods and header names).
bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    static constexpr std::string_view EXTRA = "!#$%&'*+-.^_`|~";
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || EXTRA.find(c) != std::string_view::npos;
    });
}

bool IsSafeHeaderValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// The scheme, host and port of an absolute http(s) URL ("https://host:443"); empty when unreadable.
std::string OriginOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return {};
    std::string origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = std::string(scheme) + "://" + host + ":" + port;
            for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// The origins of the last few URL authorities ("https://host:443" for
// "https://Host/..."): reading a URL with curl's parser costs more than the
// rest of queuing a transfer, and most transfers go to a handful of hosts.
// The key is an http(s) URL up to the end of its authority (the first '/', '?'
// or '#' after "://"), which is all the origin depends on; other URLs are read
// each time. Owned and used by one thread (the worker's).
class OriginCache {
public:
    const std::string& Of(const std::string& url) {
        const std::size_t scheme = url.find("://");
        const std::string_view name = std::string_view(url).substr(0, scheme);
        if (scheme == std::string::npos || !(EqualsIgnoreCase(name, "http") || EqualsIgnoreCase(name, "https"))) {
            m_uncached = OriginOf(url);
            return m_uncached;
        }
        const std::string_view key = std::string_view(url).substr(0, url.find_first_of("/?#", scheme + 3));
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key != key) continue;
            if (i > 0) std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                                   m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return m_entries.front().origin;
        }
        if (m_entries.size() == CAPACITY) m_entries.pop_back();
        m_entries.insert(m_entries.begin(), Entry{std::string(key), OriginOf(url)});
        return m_entries.front().origin;
    }

private:
    static constexpr std::size_t CAPACITY = 8;
    struct Entry {
        std::string key;
        std::string origin;
    };
    std::vector<Entry> m_entries;  // most recently used first
    std::string m_uncached;
};

using SteadyClock = std::chrono::steady_clock;

// Bytes moved over a sliding window, from a few samples taken by the worker loop.
class StallWatch {
public:
    void Start(SteadyClock::time_point now, double seconds, std::size_t minBytes) {
        m_window = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
        m_minBytes = minBytes;
        m_first = 0;
        m_count = 1;
        m_samples[0] = {now, 0};
    }
    bool Enabled() const { return m_window.count() > 0; }
    SteadyClock::duration Window() const { return m_window; }
    // Notes the bytes moved so far; true once fewer than the minimum moved over a whole window.
    bool Stalled(SteadyClock::time_point now, uint64_t moved) {
        if (!Enabled()) return false;
        if (now - At(m_count - 1).time >= m_window / SAMPLES) {
            if (m_count == CAPACITY) Drop();  // the spacing keeps the ring from filling; never grow
            At(m_count++) = {now, moved};
        }
        // The newest sample at least a window old is the baseline; older ones are not needed.
        while (m_count > 1 && now - At(1).time >= m_window) Drop();
        if (now - At(0).time < m_window) return false;  // younger than one window
        return moved - At(0).moved < m_minBytes;
    }

private:
    static constexpr int SAMPLES = 16;
    static constexpr std::size_t CAPACITY = SAMPLES + 2;
    struct Sample {
        SteadyClock::time_point time;
        uint64_t moved = 0;
    };
    Sample& At(std::size_t i) { return m_samples[(m_first + i) % CAPACITY]; }
    void Drop() {
        m_first = (m_first + 1) % CAPACITY;
        --m_count;
    }
    SteadyClock::duration m_window{};
    std::size_t m_minBytes = 1;
    std::array<Sample, CAPACITY> m_samples{};
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};

// One transfer from its start to its completion; owned by the worker thread.
struct Transfer {
    HttpRequestId id = 0;
    HttpRequest request;
    HttpResponse response;
    std::string origin;  // of the current hop's URL
    CURL* easy = nullptr;  // borrowed from the worker's handle pool while running
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    SteadyClock::time_point start;
    StallWatch stall;
    uint64_t headerBytes = 0;  // answer header bytes of the current hop
    // Bytes up and down in the current hop so far.
    uint64_t Moved() const {
        curl_off_t down = 0;
        curl_off_t up = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
        return headerBytes + static_cast<uint64_t>(down) + static_cast<uint64_t>(up);
    }
    int hops = 0;
    // The handle holds only the options every transfer sets (a GET without
    // headers of its own, body or CA file), so the next one may reuse it unreset.
    bool plainOptions = false;
    bool bodyTooLarge = false;
    bool budgetExceeded = false;
    // The client's count of held body bytes; the client outlives every transfer of its worker.
    std::atomic<std::size_t>* budget = nullptr;
    std::size_t budgetLimit = 0;
    std::size_t held = 0;  // this transfer's share of *budget

    ~Transfer() { curl_slist_free_all(headerList); }
    void ReleaseBody() {
        if (held) budget->fetch_sub(held, std::memory_order_relaxed);
        held = 0;
        response.body.clear();
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (transfer->response.body.size() + bytes > transfer->request.maxBodyBytes) {
        transfer->bodyTooLarge = true;
        return 0;  // aborts the transfer
    }
    if (transfer->budget->fetch_add(bytes, std::memory_order_relaxed) + bytes > transfer->budgetLimit) {
        transfer->budget->fetch_sub(bytes, std::memory_order_relaxed);
        transfer->budgetExceeded = true;
        return 0;
    }
    transfer->held += bytes;
    transfer->response.body.append(data, bytes);
    return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    transfer->headerBytes += bytes;
    std::string_view line(data, bytes);
    HttpResponse& response = transfer->response;
    if (StartsWithIgnoreCase(line, "HTTP/")) {
        // A new answer (an interim 1xx): start its header block afresh.
        response.headers.clear();
        response.statusLine = std::string(Trim(line));
        std::string_view rest = response.statusLine;
        std::size_t firstSpace = rest.find(' ');
        std::size_t secondSpace =
            firstSpace == std::string_view::npos ? std::string_view::npos : rest.find(' ', firstSpace + 1);
        response.statusMessage =
            secondSpace == std::string_view::npos ? std::string() : std::string(Trim(rest.substr(secondSpace + 1)));
        return bytes;
    }
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        // Folded continuation of the previous header.
        std::string_view more = Trim(line);
        if (!response.headers.empty() && !more.empty()) {
            response.headers.back().value += ' ';
            response.headers.back().value += more;
        }
        return bytes;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;  // blank line ending the block
    response.headers.push_back({std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    return bytes;
}

// Validates the request and configures the (fresh or reset) easy handle; an
// error text when the request is refused.
std::string Configure(Transfer& transfer) {
    const HttpRequest& request = transfer.request;
    transfer.plainOptions = false;
    if (!IsToken(request.method)) return "invalid request method";
    for (const auto& header : request.headers) {
        if (!IsToken(header.name) || !IsSafeHeaderValue(header.value)) return "invalid request header";
    }
    if (!StartsWithIgnoreCase(request.url, "https://") && !StartsWithIgnoreCase(request.url, "http://"))
        return "unsupported URL scheme";
    // The origin was read when the request (or this redirect hop) was queued.
    if (transfer.origin.empty()) return "malformed URL";

    CURL* easy = transfer.easy;
    curl_slist_free_all(transfer.headerList);
    transfer.headerList = nullptr;
    transfer.errorBuffer[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caBundlePath.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.caBundlePath.c_str());
    // Redirects are followed by the worker loop itself, which checks where they lead.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // At least 1 ms, at most a day (keeps the conversion in range); 0 is the library's own.
    const double millis =
        request.connectTimeoutSeconds > 0 ? std::clamp(request.connectTimeoutSeconds * 1000.0, 1.0, 86400.0 * 1000.0)
                                          : 0.0;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(millis));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    const std::string& method = request.method;
    bool sendsBody = !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (sendsBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool hasExpect = false;
    for (const auto& header : request.headers) {
        if (EqualsIgnoreCase(header.name, "Expect")) hasExpect = true;
        // curl drops "Name:" with an empty value; "Name;" sends it empty.
        std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        curl_slist* next = curl_slist_append(transfer.headerList, line.c_str());
        if (!next) return "out of memory";
        transfer.headerList = next;
    }
    if (!hasExpect && sendsBody) {
        curl_slist* next = curl_slist_append(transfer.headerList, "Expect:");
        if (!next) return "out of memory";
        transfer.headerList = next;
    }
    if (transfer.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    transfer.plainOptions = method == "GET" && !sendsBody && !transfer.headerList && request.caBundlePath.empty();
    return {};
}

constexpr int MAX_REDIRECTS = 10;

// When the finished hop is a redirect the request's rule lets it follow,
// rewrites the request for the next hop and answers true.
bool PrepareRedirect(Transfer& transfer) {
    HttpRequest& request = transfer.request;
    const long status = transfer.response.status;
    if (request.redirects == RedirectRule::Never) return false;
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    char* location = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return false;
    std::string next = location;
    bool fromHttps = StartsWithIgnoreCase(request.url, "https://");
    if (!StartsWithIgnoreCase(next, "https://") && !(StartsWithIgnoreCase(next, "http://") && !fromHttps)) return false;
    std::string origin = OriginOf(next);
    if (origin.empty()) return false;
    bool sameOrigin = origin == transfer.origin;
    if (!sameOrigin && request.redirects != RedirectRule::AnyOrigin) return false;
    if (transfer.hops >= MAX_REDIRECTS) return false;

    bool keepsMethod = status == 307 || status == 308;
    if (!keepsMethod && request.method != "HEAD" && (status == 303 || request.method == "POST")) {
        request.method = "GET";
        request.body.clear();
        std::erase_if(request.headers, [](const HttpHeader& h) { return EqualsIgnoreCase(h.name, "Content-Type"); });
    }
    if (!sameOrigin) {
        // Nothing of the request's own goes to another origin.
        if (request.method != "HEAD") request.method = "GET";
        request.body.clear();
        request.headers.clear();
    }
    request.url = std::move(next);
    ++transfer.hops;
    return true;
}

// A hop ended; fills the answer (or the failure) of the transfer.
void Finish(Transfer& transfer, CURLcode result) {
    HttpResponse& response = transfer.response;
    response.elapsedSeconds = std::chrono::duration<double>(SteadyClock::now() - transfer.start).count();
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        return;
    }
    // No usable answer: status 0, no body, and the reason.
    if (transfer.bodyTooLarge) {
        response.error = "response body exceeds " + std::to_string(transfer.request.maxBodyBytes) + " bytes";
        response.bodyTooLarge = true;
    } else if (transfer.budgetExceeded) {
        response.error = "answers in flight exceed " + std::to_string(transfer.budgetLimit) + " bytes";
    } else if (transfer.errorBuffer[0] != '\0') {
        response.error = transfer.errorBuffer;
    } else {
        response.error = curl_easy_strerror(result);
    }
    response.status = 0;
    transfer.ReleaseBody();
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& header : headers) {
        if (EqualsIgnoreCase(header.name, name)) return header.value;
    }
    return std::nullopt;
}

std::vector<std::string> HttpResponse::Headers(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& header : headers) {
        if (EqualsIgnoreCase(header.name, name)) values.push_back(header.value);
    }
    return values;
}

std::string HttpResponse::ErrorText() const {
    if (!error.empty()) return error;
    if (status == 0 || (status >= 200 && status < 300)) return {};
    if (!statusLine.empty()) return statusLine;
    return "HTTP status " + std::to_string(status);
}

HttpClient::HttpClient(HttpClientOptions options) : m_options(options) {
    std::call_once(s_curlInit, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
    });
    m_multi = curl_multi_init();
    if (!m_multi) throw std::runtime_error("curl_multi_init failed");
    m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);  // -1: curl's own wake-up instead
    m_worker = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    Shutdown();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void HttpClient::Shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    WakeWorker();
    if (m_worker.joinable()) m_worker.join();
}

HttpRequestId HttpClient::Send(HttpRequest request, Callback callback) {
    // The callback's map node is made here and linked in under the lock, so
    // the lock, which the worker takes too, is never held over an allocation.
    decltype(m_callbacks)::node_type node;
    {
        decltype(m_callbacks) one;
        one.emplace(0, std::move(callback));
        node = one.extract(one.begin());
    }
    HttpRequestId id;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        // Never runs when the client is shutting down: the node (and the
        // callback) go with this call, outside the lock.
        if (m_stopping) return id;
        node.key() = id;
        m_callbacks.insert(std::move(node));
        // Grows (allocates) only while the list is longer than ever before.
        m_submitted.push_back({id, std::move(request)});
        ++m_inFlight;
        // One wake-up until the worker has taken what was sent.
        wake = !m_wakePending;
        m_wakePending = true;
    }
    if (wake) WakeWorker();
    return id;
}

void HttpClient::WakeWorker() {
    const uint64_t one = 1;
    // A full counter (never reached) still reads as a wake-up; nothing to do when the write fails.
    if (m_wakeFd < 0 || ::write(m_wakeFd, &one, sizeof one) < 0) curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void HttpClient::Release(std::size_t bytes) {
    if (bytes) m_bodyBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

bool HttpClient::Cancel(HttpRequestId id) {
    // Whatever is dropped here is destroyed after the lock is let go.
    decltype(m_callbacks)::node_type callback;
    Completed dropped{};
    Submitted unsent{};
    {
        std::lock_guard lock(m_mutex);
        callback = m_callbacks.extract(id);
        if (!callback) return false;
        const auto sameId = [id](const Completed& c) { return c.id == id; };
        auto done = std::find_if(m_dispatching.begin() + static_cast<std::ptrdiff_t>(m_dispatchNext),
                                 m_dispatching.end(), sameId);
        std::vector<Completed>* list = &m_dispatching;
        if (done == m_dispatching.end()) {
            done = std::find_if(m_completed.begin(), m_completed.end(), sameId);
            list = &m_completed;
        }
        if (done != list->end()) {
            Release(done->heldBytes);
            dropped = std::move(*done);
            list->erase(done);
            return true;
        }
        auto waiting = std::find_if(m_submitted.begin(), m_submitted.end(),
                                    [id](const Submitted& s) { return s.id == id; });
        if (waiting != m_submitted.end()) {
            unsent = std::move(*waiting);
            m_submitted.erase(waiting);
            --m_inFlight;
            m_changed.notify_all();
            return true;
        }
        m_cancelled.insert(id);
    }
    WakeWorker();
    return true;
}

std::size_t HttpClient::DispatchCompletions() {
    std::size_t ran = 0;
    for (;;) {
        Completed completed;
        decltype(m_callbacks)::node_type callback;
        {
            std::lock_guard lock(m_mutex);
            if (m_dispatchNext == m_dispatching.size()) {
                // Used up: take what the worker handed over since, leaving it the emptied room.
                m_dispatching.clear();
                m_dispatchNext = 0;
                m_dispatching.swap(m_completed);
                if (m_dispatching.empty()) break;
            }
            completed = std::move(m_dispatching[m_dispatchNext++]);
            // The body leaves the client's keeping here, whether or not anyone takes it.
            Release(completed.heldBytes);
            callback = m_callbacks.extract(completed.id);
            if (!callback) continue;
        }
        ++ran;
        if (callback.mapped()) callback.mapped()(std::move(completed.response));
    }
    return ran;
}

std::size_t HttpClient::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_callbacks.size();
}

std::size_t HttpClient::BodyBytesInFlight() const { return m_bodyBytes.load(std::memory_order_relaxed); }

bool HttpClient::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_inFlight == 0; });
}

bool HttpClient::WaitForCompletion(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return AwaitingDispatch(); });
}

// The worker thread's loop, one round at a time: take what the client was sent
// and asked to cancel, read a part of the backlog into transfers, drop the
// cancelled ones, start what each host has room for, harvest finished hops
// (following redirects), fail stalled transfers, then sleep in the multi handle
// until woken, a transfer moves or the next stall check is due.
//
// Who owns what: the worker lives on the worker thread's stack, and everything
// it holds (the backlog, the transfers waiting and running, the counts by host,
// the pooled easy handles) is touched by that thread alone, so none of it is
// locked. The client's queues and counts it reads and writes only under the
// client's m_mutex, and it calls neither curl nor a callback while holding it.
// Body bytes are counted in the client's atomic m_bodyBytes by each transfer as
// they arrive; a completion hands its share to the client with the answer.
class HttpClient::Worker {
public:
    explicit Worker(HttpClient& client);
    // Runs rounds until the client stops, then lets go of every transfer.
    void Run();

private:
    using Running = std::map<CURL*, std::unique_ptr<Transfer>>;
    // What the stall check found: whether a running transfer failed, and when to look again.
    struct StallCheck {
        bool failedOne = false;
        std::chrono::milliseconds nextCheck{1000};
    };

    // The steps of a round, in order.
    bool TakeFromClient();
    void ReadBacklog();
    void DropCancelled();
    void StartWaiting();
    bool Harvest();
    StallCheck CheckStalls();
    void Wait(int millis);
    void Close();

    void Drop(HttpRequestId id);
    void Enqueue(std::unique_ptr<Transfer> transfer, bool first);
    bool StartHop(Transfer& transfer);
    std::unique_ptr<Transfer> Detach(Running::iterator it);
    void Complete(std::unique_ptr<Transfer> transfer);
    void ReleaseHandle(Transfer& transfer);

    // A few requests are read per round, so the first transfers of a large batch start at once.
    static constexpr std::size_t READ_PER_ROUND = 16;
    static constexpr std::size_t MAX_IDLE_HANDLES = 16;

    // The client outlives its worker: the worker runs inside the client's thread, which the client joins.
    HttpClient& m_client;
    CURLM* const m_multi;
    const std::size_t m_perHostLimit;
    // Requests taken from the client but not yet read into transfers.
    std::deque<Submitted> m_backlog;
    // Swapped with the client's list of sent requests, emptied into the backlog outside the lock.
    std::vector<Submitted> m_taken;
    // Ids the client asked to cancel, as read this round.
    std::vector<HttpRequestId> m_cancelledNow;
    // Transfers waiting for a free slot at their host, by origin, each in the order sent.
    std::map<std::string, std::deque<std::unique_ptr<Transfer>>> m_waiting;
    std::size_t m_waitingCount = 0;
    Running m_active;
    std::map<std::string, std::size_t> m_perHost;  // running transfers by origin
    // Reset handles kept for the next transfers (the multi handle keeps the connections).
    std::vector<CURL*> m_idleHandles;
    OriginCache m_origins;
};

HttpClient::Worker::Worker(HttpClient& client)
    : m_client(client),
      m_multi(static_cast<CURLM*>(client.m_multi)),
      m_perHostLimit(std::max<std::size_t>(1, client.m_options.maxTransfersPerHost)) {}

void HttpClient::Worker::Run() {
    // A peer that closes a TLS connection mid-write must give EPIPE, not end the process.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    while (TakeFromClient()) {
        ReadBacklog();
        DropCancelled();
        StartWaiting();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        const bool harvested = Harvest();
        const StallCheck stalls = CheckStalls();
        if ((harvested || stalls.failedOne) && m_waitingCount > 0) continue;  // start the next ones at once
        Wait(m_backlog.empty() ? static_cast<int>(stalls.nextCheck.count()) : 0);
    }
    Close();
}

// Sleeps in the multi handle until a transfer moves, the client wakes the
// worker or `millis` pass; a wake-up is used up here (the next round takes
// whatever it announced).
void HttpClient::Worker::Wait(int millis) {
    const int wakeFd = m_client.m_wakeFd;
    if (wakeFd < 0) {
        curl_multi_poll(m_multi, nullptr, 0, millis, nullptr);
        return;
    }
    curl_waitfd wake{wakeFd, CURL_WAIT_POLLIN, 0};
    curl_multi_poll(m_multi, &wake, 1, millis, nullptr);
    if (wake.revents & CURL_WAIT_POLLIN) {
        uint64_t count = 0;
        if (::read(wakeFd, &count, sizeof count) < 0) count = 0;  // already used up: nothing to do
    }
}

// Moves what was sent into the backlog and notes the cancellations; false once the client stops.
bool HttpClient::Worker::TakeFromClient() {
    {
        std::lock_guard lock(m_client.m_mutex);
        if (m_client.m_stopping) return false;
        m_taken.swap(m_client.m_submitted);
        m_client.m_wakePending = false;
        m_cancelledNow.assign(m_client.m_cancelled.begin(), m_client.m_cancelled.end());
    }
    for (auto& submitted : m_taken) m_backlog.push_back(std::move(submitted));
    m_taken.clear();  // keeps its room for the next swap
    return true;
}

void HttpClient::Worker::ReadBacklog() {
    for (std::size_t read = 0; read < READ_PER_ROUND && !m_backlog.empty(); ++read) {
        Submitted submitted = std::move(m_backlog.front());
        m_backlog.pop_front();
        auto transfer = std::make_unique<Transfer>();
        transfer->id = submitted.id;
        transfer->request = std::move(submitted.request);
        transfer->start = SteadyClock::now();
        transfer->budget = &m_client.m_bodyBytes;
        transfer->budgetLimit = m_client.m_options.maxBodyBytesInFlight;
        Enqueue(std::move(transfer), false);
    }
}

void HttpClient::Worker::DropCancelled() {
    for (HttpRequestId id : m_cancelledNow) Drop(id);
}

// Ends a cancelled request wherever it is (unread, waiting or running); the
// completion drops it because its id is in the client's cancelled set.
void HttpClient::Worker::Drop(HttpRequestId id) {
    auto unread = std::find_if(m_backlog.begin(), m_backlog.end(), [id](const Submitted& s) { return s.id == id; });
    if (unread != m_backlog.end()) {
        m_backlog.erase(unread);
        auto transfer = std::make_unique<Transfer>();
        transfer->id = id;
        Complete(std::move(transfer));
        return;
    }
    for (auto& [origin, queue] : m_waiting) {
        auto queued = std::find_if(queue.begin(), queue.end(), [id](const auto& t) { return t->id == id; });
        if (queued == queue.end()) continue;
        auto transfer = std::move(*queued);
        queue.erase(queued);
        --m_waitingCount;
        Complete(std::move(transfer));
        return;
    }
    auto it = std::find_if(m_active.begin(), m_active.end(), [id](const auto& entry) { return entry.second->id == id; });
    if (it != m_active.end()) Complete(Detach(it));
}

// Queues the transfer's current hop at its host: last, or first for the next hop of a redirect.
void HttpClient::Worker::Enqueue(std::unique_ptr<Transfer> transfer, bool first) {
    transfer->origin = m_origins.Of(transfer->request.url);
    ++m_waitingCount;
    auto& queue = m_waiting[transfer->origin];
    if (first) {
        queue.push_front(std::move(transfer));
    } else {
        queue.push_back(std::move(transfer));
    }
}

void HttpClient::Worker::StartWaiting() {
    for (auto host = m_waiting.begin(); host != m_waiting.end();) {
        auto& queue = host->second;
        std::size_t& running = m_perHost[host->first];
        while (!queue.empty() && running < m_perHostLimit) {
            auto owned = std::move(queue.front());
            queue.pop_front();
            --m_waitingCount;
            if (!StartHop(*owned)) {
                Complete(std::move(owned));
                continue;
            }
            ++running;
            CURL* easy = owned->easy;
            m_active.emplace(easy, std::move(owned));
        }
        if (running == 0) m_perHost.erase(host->first);
        host = queue.empty() ? m_waiting.erase(host) : std::next(host);
    }
}

// Configures and adds the transfer's current hop; false (with the error set) when refused.
bool HttpClient::Worker::StartHop(Transfer& transfer) {
    if (!transfer.easy) {
        if (!m_idleHandles.empty()) {
            transfer.easy = m_idleHandles.back();
            m_idleHandles.pop_back();
        } else {
            transfer.easy = curl_easy_init();
        }
    }
    if (!transfer.easy) {
        transfer.response.error = "cannot create transfer";
        return false;
    }
    std::string refused = Configure(transfer);
    if (refused.empty() && curl_multi_add_handle(m_multi, transfer.easy) != CURLM_OK) refused = "cannot start transfer";
    if (!refused.empty()) {
        transfer.response.error = refused;
        return false;
    }
    transfer.headerBytes = 0;
    transfer.stall.Start(SteadyClock::now(), transfer.request.stallSeconds, transfer.request.stallMinBytes);
    return true;
}

// Ends finished hops: a redirect the request may follow waits for its next hop
// at the front of its host's queue, anything else completes. True when a
// running transfer ended (its host has a free slot).
bool HttpClient::Worker::Harvest() {
    bool freedSlot = false;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURLcode result = message->data.result;
        auto it = m_active.find(message->easy_handle);
        if (it == m_active.end()) continue;
        auto transfer = Detach(it);
        freedSlot = true;
        Finish(*transfer, result);
        if (result == CURLE_OK && PrepareRedirect(*transfer)) {
            // The next hop starts afresh: the redirect's own answer is dropped.
            transfer->ReleaseBody();
            transfer->response = HttpResponse{};
            curl_easy_reset(transfer->easy);
            Enqueue(std::move(transfer), true);
            continue;
        }
        Complete(std::move(transfer));
    }
    return freedSlot;
}

// Transfers that moved (almost) nothing over their stall window fail.
HttpClient::Worker::StallCheck HttpClient::Worker::CheckStalls() {
    StallCheck check;
    const auto now = SteadyClock::now();
    for (auto it = m_active.begin(); it != m_active.end();) {
        Transfer& transfer = *it->second;
        if (!transfer.stall.Stalled(now, transfer.Moved())) {
            if (transfer.stall.Enabled()) {
                auto slice = std::chrono::duration_cast<std::chrono::milliseconds>(transfer.stall.Window() / 8);
                check.nextCheck = std::clamp(slice, std::chrono::milliseconds(5), check.nextCheck);
            }
            ++it;
            continue;
        }
        auto next = std::next(it);
        auto stalled = Detach(it);
        it = next;
        check.failedOne = true;
        stalled->errorBuffer[0] = '\0';
        Finish(*stalled, CURLE_OPERATION_TIMEDOUT);
        char reason[96];
        std::snprintf(reason, sizeof reason, "transfer stalled: fewer than %zu bytes in %g s",
                      stalled->request.stallMinBytes, stalled->request.stallSeconds);
        stalled->response.error = reason;
        Complete(std::move(stalled));
    }
    return check;
}

// Takes a running transfer out of the multi handle and its host's count.
std::unique_ptr<Transfer> HttpClient::Worker::Detach(Running::iterator it) {
    curl_multi_remove_handle(m_multi, it->first);
    auto transfer = std::move(it->second);
    m_active.erase(it);
    if (--m_perHost[transfer->origin] == 0) m_perHost.erase(transfer->origin);
    return transfer;
}

// Hands the finished transfer's answer to the client, or drops it when it was cancelled.
void HttpClient::Worker::Complete(std::unique_ptr<Transfer> transfer) {
    bool wake = false;
    {
        std::lock_guard lock(m_client.m_mutex);
        --m_client.m_inFlight;
        // Waiters wait for the first completion or for the last transfer.
        wake = m_client.m_inFlight == 0;
        if (m_client.m_cancelled.erase(transfer->id) == 0) {
            wake = wake || !m_client.AwaitingDispatch();
            m_client.m_completed.push_back(
                {transfer->id, std::move(transfer->response), transfer->held, std::move(transfer->request)});
        } else {
            m_client.Release(transfer->held);
        }
        transfer->held = 0;
    }
    if (wake) m_client.m_changed.notify_all();  // outside the lock: the waiter need not wait for it again
    // The handle goes back to the pool after the hand-over, so the waiter wakes sooner.
    ReleaseHandle(*transfer);
}

void HttpClient::Worker::ReleaseHandle(Transfer& transfer) {
    if (!transfer.easy) return;
    if (m_idleHandles.size() < MAX_IDLE_HANDLES) {
        if (transfer.plainOptions) {
            // Every other option is set again by the next transfer; only the
            // pointers into this one must not outlive it.
            curl_easy_setopt(transfer.easy, CURLOPT_PRIVATE, nullptr);
            curl_easy_setopt(transfer.easy, CURLOPT_ERRORBUFFER, nullptr);
            curl_easy_setopt(transfer.easy, CURLOPT_WRITEDATA, nullptr);
            curl_easy_setopt(transfer.easy, CURLOPT_HEADERDATA, nullptr);
        } else {
            curl_easy_reset(transfer.easy);
        }
        m_idleHandles.push_back(transfer.easy);
    } else {
        curl_easy_cleanup(transfer.easy);
    }
    transfer.easy = nullptr;
}

// The client stops: every transfer ends without an answer, the handles are freed
// and waiters learn that nothing is in flight.
void HttpClient::Worker::Close() {
    for (auto& [easy, transfer] : m_active) {
        curl_multi_remove_handle(m_multi, easy);
        ReleaseHandle(*transfer);
        m_client.Release(transfer->held);
    }
    m_active.clear();
    for (auto& [origin, queue] : m_waiting) {
        for (auto& transfer : queue) {
            ReleaseHandle(*transfer);
            m_client.Release(transfer->held);
        }
    }
    m_waiting.clear();
    for (CURL* easy : m_idleHandles) curl_easy_cleanup(easy);
    m_idleHandles.clear();
    std::lock_guard lock(m_client.m_mutex);
    m_client.m_submitted.clear();
    m_client.m_inFlight = 0;
    m_client.m_changed.notify_all();
}

void HttpClient::Run() { Worker(*this).Run(); }

}  // namespace Platform
