/*
 * Runs HTTP transfers on one worker thread through curl's multi interface and hands the answers
 * back on the thread that calls DispatchCompletions. Send queues a request and wakes the worker,
 * which configures a curl handle, drives it and puts the response in a completed queue, where
 * dispatching pairs it with its callback by id. Queues, callbacks, cancelled ids and the in-flight
 * count are shared under m_mutex. The running transfers belong to the worker; other threads use
 * the multi handle just to wake it. The worker must be joined before that handle is cleaned up.
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <pthread.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace Platform {

namespace {

// curl's global setup runs once for the process. If it throws, the flag stays unset and the next
// client tries again.
std::once_flag s_curlInit;

// The casts to unsigned char matter: passing std::tolower a negative char is undefined.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The result is a view into the caller's text, so it must not outlive that storage.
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
    // all_of is true for an empty range, so empty text needs its own refusal.
    if (text.empty()) return false;
    static constexpr std::string_view EXTRA = "!#$%&'*+-.^_`|~";
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || EXTRA.find(c) != std::string_view::npos;
    });
}

// CR or LF would end the header line and let the value start another one. The explicit length 3
// keeps the NUL in the searched set; without it the literal would stop there.
bool IsSafeHeaderValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// One running transfer; owned by the worker thread.
struct Transfer {
    HttpRequestId id = 0;
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // curl writes here through a raw pointer, as do the callbacks with the Transfer itself, so a
    // Transfer must keep its address from Configure until its handle is cleaned up.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::chrono::steady_clock::time_point start;
    // Tells Finish that OnBody stopped the transfer, which curl itself reports as a plain write
    // error.
    bool bodyTooLarge = false;

    // Also runs for refused requests, where one or both pointers may still be null. A handle that
    // was added to the multi handle must have been removed from it before.
    ~Transfer() {
        curl_slist_free_all(headerList);
        if (easy) curl_easy_cleanup(easy);
    }
};

// Returning a number other than the bytes offered makes curl fail the transfer. With a limit of 10
// and 8 bytes stored, a chunk of 2 fits exactly, while a chunk of 4 would make 12 and aborts with
// nothing of it appended.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    if (transfer->response.body.size() + bytes > transfer->request.maxBodyBytes) {
        transfer->bodyTooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->response.body.append(data, bytes);
    return bytes;
}

// curl passes one complete header line per call, status lines and the closing blank line included.
// Each path returns the full byte count, because a different number would abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    HttpResponse& response = transfer->response;
    if (StartsWithIgnoreCase(line, "HTTP/")) {
        // A new answer (after a redirect or an interim 1xx): start its header block afresh.
        response.headers.clear();
        response.statusLine = std::string(Trim(line));
        std::string_view rest = response.statusLine;
        // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 leave "Not Found" as the message.
        // "HTTP/2 200" has no second space once trimmed, so its message is empty.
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
        // A continuation with no header before it is ignored, since back() on an empty vector is
        // undefined.
        if (!response.headers.empty() && !more.empty()) {
            response.headers.back().value += ' ';
            response.headers.back().value += more;
        }
        return bytes;
    }
    // Splitting at the first colon keeps later ones in the value: "Date: 10:30" gives "Date" and
    // "10:30".
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;  // blank line ending the block
    response.headers.push_back({std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
    return bytes;
}

// Validates the request and configures the easy handle; an error text when the request is refused.
std::string Configure(Transfer& transfer) {
    const HttpRequest& request = transfer.request;
    // These checks come before the handle is created, so a refused request never reaches curl.
    if (!IsToken(request.method)) return "invalid request method";
    for (const auto& header : request.headers) {
        if (!IsToken(header.name) || !IsSafeHeaderValue(header.value)) return "invalid request header";
    }
    bool https = StartsWithIgnoreCase(request.url, "https://");
    if (!https && !StartsWithIgnoreCase(request.url, "http://")) return "unsupported URL scheme";

    transfer.easy = curl_easy_init();
    if (!transfer.easy) return "cannot create transfer";
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which would be unsound in a threaded
    // process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name of the URL.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caBundlePath.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.caBundlePath.c_str());
    if (request.followRedirects) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        // A request that began on https may not be redirected down to http; one that began on http
        // may go to either.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    }
    if (request.timeoutSeconds > 0) {
        // At least 1 ms, at most a day (keeps the conversion in range).
        double millis = std::clamp(request.timeoutSeconds * 1000.0, 1.0, 86400.0 * 1000.0);
        // 2.5 seconds become 2500 ms. 0.0002 seconds would be cut to 0, which curl takes as no
        // limit, hence the lower bound of 1. A timeout of zero or less skips this block and sets
        // no limit.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(millis));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

    const std::string& method = request.method;
    // POST, PUT and PATCH take the body path even when the body is empty, so a length of 0 is
    // still sent.
    bool sendsBody = !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (sendsBody) {
        // The explicit size lets the body contain NUL bytes. curl does not copy the data given by
        // POSTFIELDS, so request.body must stay unchanged in the Transfer until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        // POSTFIELDS turns the request into a POST; this replaces just the verb, for example for
        // PUT or for a GET that has a body.
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else if (method == "HEAD") {
        // Naming HEAD as a custom verb would leave curl waiting for a body that does not come.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    bool hasExpect = false;
    for (const auto& header : request.headers) {
        if (EqualsIgnoreCase(header.name, "Expect")) hasExpect = true;
        // curl drops "Name:" with an empty value; "Name;" sends it empty.
        std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        // A failed append returns null and leaves the old list intact, so the result is checked
        // before it replaces the owned pointer.
        curl_slist* next = curl_slist_append(transfer.headerList, line.c_str());
        if (!next) return "out of memory";
        transfer.headerList = next;
    }
    if (!hasExpect && sendsBody) {
        // A bare "Expect:" removes the header curl may add for larger bodies, and with it the wait
        // for an interim 100 answer. An Expect header set by the caller is kept.
        curl_slist* next = curl_slist_append(transfer.headerList, "Expect:");
        if (!next) return "out of memory";
        transfer.headerList = next;
    }
    // curl keeps a pointer to this list, so the Transfer frees it at its own end.
    if (transfer.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
    return {};
}

// CURLE_OK means that an answer arrived, so a 404 takes the first branch, with its body kept. The
// elapsed time runs from when the worker took up the request, not from Send. On failure, headers
// already received stay in the response.
void Finish(Transfer& transfer, CURLcode result) {
    HttpResponse& response = transfer.response;
    response.elapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - transfer.start).count();
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        return;
    }
    // No usable answer: status 0, no body, and the reason.
    if (transfer.bodyTooLarge) {
        response.error = "response body exceeds " + std::to_string(transfer.request.maxBodyBytes) + " bytes";
    } else if (transfer.errorBuffer[0] != '\0') {
        response.error = transfer.errorBuffer;
    } else {
        response.error = curl_easy_strerror(result);
    }
    response.status = 0;
    response.body.clear();
}

}  // namespace

// Gives the first match in the order received; Headers gives all of them, as needed for repeated
// names such as Set-Cookie.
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

HttpClient::HttpClient() {
    std::call_once(s_curlInit, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
    });
    m_multi = curl_multi_init();
    if (!m_multi) throw std::runtime_error("curl_multi_init failed");
    // Started last, because Run uses m_multi at once.
    m_worker = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    Shutdown();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

// May be called again, as the destructor does after an explicit call: the thread is then no longer
// joinable. Queued and running requests are dropped without a response, but those already
// completed can still be dispatched.
void HttpClient::Shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    if (m_worker.joinable()) m_worker.join();
}

// After Shutdown an id is still returned, but its callback never runs. m_inFlight counts a request
// until its response is queued, not until its callback has run.
HttpRequestId HttpClient::Send(HttpRequest request, Callback callback) {
    HttpRequestId id;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        m_callbacks.emplace(id, std::move(callback));
        if (m_stopping) {
            // Never runs: the client is shutting down.
            m_callbacks.erase(id);
            return id;
        }
        m_submitted.push_back({id, std::move(request)});
        ++m_inFlight;
    }
    // A wakeup sent before the worker reaches its poll makes that poll return at once, so it is
    // not lost.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    return id;
}

// Returns true if the callback had not been taken yet, and it will then never run. An unknown,
// dispatched or already cancelled id gives false. Erasing the callback first settles this,
// whichever stage the request has reached.
bool HttpClient::Cancel(HttpRequestId id) {
    {
        std::lock_guard lock(m_mutex);
        if (m_callbacks.erase(id) == 0) return false;
        auto done = std::find_if(m_completed.begin(), m_completed.end(),
                                 [id](const Completed& c) { return c.id == id; });
        // The worker already lowered m_inFlight for a completed request, so it is not lowered
        // again here.
        if (done != m_completed.end()) {
            m_completed.erase(done);
            return true;
        }
        auto waiting = std::find_if(m_submitted.begin(), m_submitted.end(),
                                    [id](const Submitted& s) { return s.id == id; });
        if (waiting != m_submitted.end()) {
            m_submitted.erase(waiting);
            // The worker will never see this request, so its count must drop here.
            --m_inFlight;
            m_changed.notify_all();
            return true;
        }
        // The worker already holds the request; it lowers the count and removes this id when it
        // drops the transfer.
        m_cancelled.insert(id);
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    return true;
}

// Each callback runs with the mutex released, so it may itself call Send or Cancel. The loop also
// delivers responses that arrive meanwhile, and empty callbacks count as run.
std::size_t HttpClient::DispatchCompletions() {
    std::size_t ran = 0;
    for (;;) {
        Completed completed;
        Callback callback;
        {
            std::lock_guard lock(m_mutex);
            if (m_completed.empty()) break;
            completed = std::move(m_completed.front());
            m_completed.pop_front();
            auto it = m_callbacks.find(completed.id);
            if (it == m_callbacks.end()) continue;
            callback = std::move(it->second);
            m_callbacks.erase(it);
        }
        ++ran;
        if (callback) callback(completed.response);
    }
    return ran;
}

// Includes requests whose response has arrived but has not been dispatched.
std::size_t HttpClient::PendingCount() const {
    std::lock_guard lock(m_mutex);
    return m_callbacks.size();
}

// True means that no transfer is outstanding; the callbacks still need a DispatchCompletions call.
// On timeout the result is false.
bool HttpClient::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [this] { return m_inFlight == 0; });
}

void HttpClient::Run() {
    // A peer that closes a TLS connection mid-write must give EPIPE, not end the process.
    sigset_t blocked;
    // The mask applies to this thread alone. It is needed because CURLOPT_NOSIGNAL also stops curl
    // from shielding itself against SIGPIPE.
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    auto* multi = static_cast<CURLM*>(m_multi);
    // Keyed by handle because that is what curl's messages carry; the unique_ptr keeps each
    // Transfer's address fixed.
    std::map<CURL*, std::unique_ptr<Transfer>> active;

    // The count drops and the response is queued under one lock, so a waiter that sees zero also
    // finds the response.
    auto complete = [this](std::unique_ptr<Transfer> transfer) {
        std::lock_guard lock(m_mutex);
        --m_inFlight;
        if (m_cancelled.erase(transfer->id) == 0) {
            m_completed.push_back({transfer->id, std::move(transfer->response)});
        }
        m_changed.notify_all();
    };

    for (;;) {
        std::deque<Submitted> incoming;
        std::vector<HttpRequestId> cancelled;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            incoming.swap(m_submitted);
            // Copied, not cleared: an id leaves the set in complete, once its transfer has ended.
            cancelled.assign(m_cancelled.begin(), m_cancelled.end());
        }

        for (auto& submitted : incoming) {
            auto transfer = std::make_unique<Transfer>();
            transfer->id = submitted.id;
            transfer->request = std::move(submitted.request);
            transfer->start = std::chrono::steady_clock::now();
            std::string refused = Configure(*transfer);
            if (refused.empty() && curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
                refused = "cannot start transfer";
            }
            if (!refused.empty()) {
                transfer->response.error = refused;
                complete(std::move(transfer));
                continue;
            }
            CURL* easy = transfer->easy;
            active.emplace(easy, std::move(transfer));
        }

        for (HttpRequestId id : cancelled) {
            auto it = std::find_if(active.begin(), active.end(),
                                   [id](const auto& entry) { return entry.second->id == id; });
            if (it == active.end()) continue;
            // The handle must leave the multi handle before the Transfer's destructor cleans it
            // up.
            curl_multi_remove_handle(multi, it->first);
            auto transfer = std::move(it->second);
            active.erase(it);
            complete(std::move(transfer));  // dropped: the id is in the cancelled set
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            // Copied out now, because the message is no longer valid once its handle is removed.
            CURLcode result = message->data.result;
            auto it = active.find(easy);
            if (it == active.end()) continue;
            curl_multi_remove_handle(multi, easy);
            auto transfer = std::move(it->second);
            active.erase(it);
            Finish(*transfer, result);
            complete(std::move(transfer));
        }

        // Returns on socket activity, a curl timer or a wakeup, and after one second at the
        // latest.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    for (auto& [easy, transfer] : active) curl_multi_remove_handle(multi, easy);
    active.clear();
    std::lock_guard lock(m_mutex);
    m_submitted.clear();
    // Releases threads blocked in WaitUntilIdle, since the dropped requests will not complete.
    m_inFlight = 0;
    m_changed.notify_all();
}

}  // namespace Platform
