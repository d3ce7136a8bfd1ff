// 1,000 small GETs on 127.0.0.1 with 4 in flight: the platform HTTP client
// (worker thread, per-host cap, completions dispatched on the calling thread)
// against a plain libcurl multi loop keeping 4 reused handles busy. Both run
// interleaved in one process against the same loopback server; each round
// checks that both fetched the same bytes. After the benchmarks one line per
// comparison: RATIO<TAB>work<TAB>peer<TAB>ours/peer median ratio.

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

#include "platform/net/http_client.h"

namespace {

constexpr int REQUESTS = 1000;
constexpr int IN_FLIGHT = 4;
constexpr const char* BODY = "{\"hits\":{},\"order\":[]}";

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

std::vector<double> s_oursSeconds;
std::vector<double> s_peerSeconds;
std::size_t s_expectedBytes = static_cast<std::size_t>(REQUESTS) * std::char_traits<char>::length(BODY);

// Ours: every GET sent at once; the client runs IN_FLIGHT at a time.
std::size_t OursRound(Platform::HttpClient& client, const std::string& url) {
    std::size_t bytes = 0;
    int done = 0;
    for (int i = 0; i < REQUESTS; ++i) {
        Platform::HttpRequest request;
        request.url = url;
        client.Send(std::move(request), [&](Platform::HttpResponse&& response) {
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

std::size_t OnPeerBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The peer: a plain multi loop keeping IN_FLIGHT reused easy handles busy.
struct PeerLoop {
    CURLM* multi = curl_multi_init();
    CURL* handles[IN_FLIGHT] = {};
    std::string bodies[IN_FLIGHT];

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
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnPeerBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[slot]);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<intptr_t>(slot)));
        curl_multi_add_handle(multi, easy);
    }
    std::size_t Round(const std::string& url) {
        std::size_t bytes = 0;
        int started = 0;
        int finished = 0;
        for (; started < IN_FLIGHT && started < REQUESTS; ++started) Start(started, url);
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

void Check(benchmark::State& state, std::size_t bytes) {
    if (bytes != s_expectedBytes) state.SkipWithError("not every GET answered with the expected body");
}

void BM_HttpClient_1000Gets(benchmark::State& state) {
    static Platform::HttpClient s_client(Platform::HttpClientOptions{IN_FLIGHT, 128u * 1024u * 1024u});
    const std::string url = Server().Url();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::size_t bytes = OursRound(s_client, url);
        s_oursSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Check(state, bytes);
    }
}

void BM_CurlMulti_1000Gets(benchmark::State& state) {
    static PeerLoop s_peer;
    const std::string url = Server().Url();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::size_t bytes = s_peer.Round(url);
        s_peerSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Check(state, bytes);
    }
}

BENCHMARK(BM_HttpClient_1000Gets)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(20);
BENCHMARK(BM_CurlMulti_1000Gets)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(20);

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Interleave the repetitions of ours and the peer unless told otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0) given = true;
    if (!given) args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double ours = Median(s_oursSeconds);
    double peer = Median(s_peerSeconds);
    if (ours > 0 && peer > 0)
        std::printf("RATIO\t1,000 GETs on 127.0.0.1, 4 in flight\tlibcurl multi loop\t%.3f\n", ours / peer);
    return 0;
}
