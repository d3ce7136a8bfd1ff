// Small GETs on 127.0.0.1: the platform HTTP client (worker thread, per-host
// cap, completions dispatched on the calling thread) against a plain
// single-thread libcurl multi loop, both against the same loopback server.
//   batch:   1,000 GETs with 4 in flight, the peer keeping 4 reused handles busy;
//   chained: 1,000 GETs one after the other, the next sent once the answer
//            is in on the main thread; the peer reuses one handle.
// Each repetition checks that both fetched the same bytes. The CPU time kept
// is the whole process's (both sides' work is spread over the same server
// thread, and ours also over its worker thread), so the table's ratio counts
// every thread's share; the wall time of each repetition is printed after the
// table as WALL lines (min / median / max of the ratios of the repetitions,
// paired in the order they ran).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_ratio.h"
#include "platform/net/http_client.h"

namespace {

constexpr int REQUESTS = 1000;
constexpr int IN_FLIGHT = 4;
constexpr const char* BODY = "{\"hits\":{},\"order\":[]}";
const std::size_t EXPECTED_BYTES = static_cast<std::size_t>(REQUESTS) * std::char_traits<char>::length(BODY);

struct Loopback {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    Loopback() {
        server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(BODY, "application/json");
        });
        server.set_keep_alive_max_count(REQUESTS * 1000);
        server.set_tcp_nodelay(true);  // headers and body go out at once, no delayed-ACK stalls
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback() {
        server.stop();
        thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/ping"; }
};

Loopback& Server() {
    static Loopback s_server;
    return s_server;
}

// Wall seconds of each repetition by benchmark, in the order they ran.
std::vector<double> s_wall[4];
enum Side { OURS_BATCH, PEER_BATCH, OURS_CHAINED, PEER_CHAINED };

Platform::HttpRequest PingRequest(const std::string& url) {
    Platform::HttpRequest request;
    request.url = url;
    return request;
}

// Ours, batch: every GET sent at once; the client runs IN_FLIGHT at a time.
std::size_t OursBatch(Platform::HttpClient& client, const std::string& url) {
    std::size_t bytes = 0;
    int done = 0;
    for (int i = 0; i < REQUESTS; ++i) {
        client.Send(PingRequest(url), [&](Platform::HttpResponse&& response) {
            if (response.status == 200) bytes += response.body.size();
            ++done;
        });
    }
    // As a frame loop would: the callbacks run in one dispatch once the transfers are done.
    while (done < REQUESTS) {
        client.WaitUntilIdle(std::chrono::milliseconds(100));
        client.DispatchCompletions();
    }
    return bytes;
}

// Ours, chained: each answer's callback (on this thread) sends the next GET;
// between answers the thread sleeps in WaitForCompletion, as a frame driver
// with nothing else to do would.
std::size_t OursChained(Platform::HttpClient& client, const std::string& url) {
    std::size_t bytes = 0;
    int done = 0;
    Platform::HttpClient::Callback next = [&](Platform::HttpResponse&& response) {
        if (response.status == 200) bytes += response.body.size();
        if (++done < REQUESTS) client.Send(PingRequest(url), next);
    };
    client.Send(PingRequest(url), next);
    while (done < REQUESTS) {
        client.WaitForCompletion(std::chrono::milliseconds(100));
        client.DispatchCompletions();
    }
    return bytes;
}

std::size_t OnPeerBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::size_t OnPeerHeader(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The peer: a plain multi loop on one thread over IN_FLIGHT reused easy
// handles, with the options the client sets for a plain GET.
struct PeerLoop {
    CURLM* multi = curl_multi_init();
    CURL* handles[IN_FLIGHT] = {};
    std::string bodies[IN_FLIGHT];
    std::string headers[IN_FLIGHT];
    char errors[IN_FLIGHT][CURL_ERROR_SIZE] = {};

    PeerLoop() {
        for (auto& h : handles) h = curl_easy_init();
    }
    ~PeerLoop() {
        for (auto* h : handles) curl_easy_cleanup(h);
        curl_multi_cleanup(multi);
    }
    void Start(int slot, const std::string& url) {
        CURL* easy = handles[slot];
        bodies[slot].clear();
        headers[slot].clear();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors[slot]);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnPeerBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[slot]);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnPeerHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &headers[slot]);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(slot)));
        curl_multi_add_handle(multi, easy);
    }
    // REQUESTS GETs, `width` at a time.
    std::size_t Round(const std::string& url, int width) {
        std::size_t bytes = 0;
        int started = 0;
        int finished = 0;
        for (; started < width && started < REQUESTS; ++started) Start(started, url);
        while (finished < REQUESTS) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                void* slotValue = nullptr;
                curl_easy_getinfo(easy, CURLINFO_PRIVATE, &slotValue);
                int slot = static_cast<int>(reinterpret_cast<intptr_t>(slotValue));
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                if (message->data.result == CURLE_OK && status == 200) bytes += bodies[slot].size();
                curl_multi_remove_handle(multi, easy);
                ++finished;
                if (started < REQUESTS) {
                    Start(slot, url);
                    ++started;
                }
            }
            if (finished < REQUESTS) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        return bytes;
    }
};

template <typename Work>
void Measure(benchmark::State& state, Side side, Work&& work) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::size_t bytes = work();
        s_wall[side].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bytes != EXPECTED_BYTES) state.SkipWithError("not every GET answered with the expected body");
    }
}

Platform::HttpClient& Client() {
    static Platform::HttpClient s_client(Platform::HttpClientOptions{IN_FLIGHT, 128u * 1024u * 1024u});
    return s_client;
}

PeerLoop& Peer() {
    static PeerLoop s_peer;
    return s_peer;
}

void BM_HttpClient_1000Gets(benchmark::State& state) {
    const std::string url = Server().Url();
    Measure(state, OURS_BATCH, [&] { return OursBatch(Client(), url); });
}

void BM_CurlMulti_1000Gets(benchmark::State& state) {
    const std::string url = Server().Url();
    Measure(state, PEER_BATCH, [&] { return Peer().Round(url, IN_FLIGHT); });
}

void BM_HttpClient_1000GetsChained(benchmark::State& state) {
    const std::string url = Server().Url();
    Measure(state, OURS_CHAINED, [&] { return OursChained(Client(), url); });
}

void BM_CurlMulti_1000GetsChained(benchmark::State& state) {
    const std::string url = Server().Url();
    Measure(state, PEER_CHAINED, [&] { return Peer().Round(url, 1); });
}

BENCHMARK(BM_HttpClient_1000Gets)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlMulti_1000Gets)->Iterations(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpClient_1000GetsChained)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlMulti_1000GetsChained)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void PrintWall(const char* work, Side ours, Side peer) {
    const std::size_t n = std::min(s_wall[ours].size(), s_wall[peer].size());
    if (n == 0) return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < n; ++i) ratios.push_back(s_wall[ours][i] / s_wall[peer][i]);
    std::sort(ratios.begin(), ratios.end());
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("WALL\t%s\t%zu repetitions\tmin %.2f median %.2f max %.2f\n", work, n, ratios.front(), median,
                ratios.back());
}

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int status =
        BenchRatio::Main(argc, argv,
                         {{"1,000 GETs on 127.0.0.1, 4 in flight", "single-thread libcurl multi loop",
                           "BM_HttpClient_1000Gets", "BM_CurlMulti_1000Gets"},
                          {"1,000 GETs chained (request, answer on the main thread, next)",
                           "single-thread libcurl multi loop", "BM_HttpClient_1000GetsChained",
                           "BM_CurlMulti_1000GetsChained"}});
    PrintWall("1,000 GETs on 127.0.0.1, 4 in flight", OURS_BATCH, PEER_BATCH);
    PrintWall("1,000 GETs chained", OURS_CHAINED, PEER_CHAINED);
    return status;
}
