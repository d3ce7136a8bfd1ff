// The request queue's checks draining a backlog of waiting items, beside a
// plain loop that signs and hands over the same requests, for backlogs of
// 1 to 10,000 items, in one run. Both sides build the same signed GET
// addresses (checked byte for byte before anything is measured) and hand
// them to the same HTTP client; the queue's side needs one check per
// Server::MAX_SENDS_PER_CHECK items. The plain loop writes the query text
// straight into one string and signs with an OpenSSL HMAC context whose key
// it set up once.
//
// The requests go to a closed port on 127.0.0.1, come back as "no answer"
// and wait again (forced retry) before the next timed round. The real clock
// stands still, so the queue's own tick never runs in between.
//
// Before the sweep, the program drains the 10,000-item backlog a few times
// (QUEUE_BENCH_ROUNDS, 5) and prints the CPU and wall time of its single
// checks (median, 95th and 99th percentile, longest).
//
// The two sides run interleaved (bench_ratio.h), which prints one ratio line
// per backlog size: per-item cost of the queue over per-item cost of the loop.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "backend/auth/auth_payload.h"
#include "backend/client/server.h"
#include "backend/http/http_request.h"
#include "backend/http/server_address.h"
#include "backend/queue/queue_item.h"
#include "backend/queue/queue_observer.h"
#include "core/device/application.h"
#include "engine/runtime.h"
#include "platform/storage/data_root.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/secret_store.h"

namespace {

using SVServer::Server::QueueItem;
using SVServer::Server::Request;
using SVServer::Server::Server;

constexpr float FRAME = 1.0f / 60.0f;
constexpr std::size_t BOUND = Server::MAX_SENDS_PER_CHECK;
const std::vector<int> SIZES = {1, 10, 100, 1000, 10000};

// A port on 127.0.0.1 that nothing listens on: bound once, then released.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = 9;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0) close(fd);
    return port;
}

// Engine frames (the HTTP client's answers are handed over in them) until
// `done`, for at most a minute of wall time.
template <class Done>
bool FramesUntil(const Done& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int i = 0; !done(); ++i) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Engine::Runtime::Instance().Tick(FRAME);
        if (i % 16 == 15) usleep(200);
    }
    return true;
}

// Data folder, store, saved player and back-end address shared by every backlog.
class Environment {
public:
    Environment() {
        m_dir = std::filesystem::temp_directory_path() / ("heist-queue-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        Platform::DataRoot::SetRoot(m_dir.string());
        Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open((m_dir / "prefs.sqlite").string()));
        // A saved player, so that the items may be sent and are signed.
        Platform::KeyValueStore::Default().SetString("authPlayerId", "bench-player");
        Platform::SecretStore::Default().Set("authCreationKey", "bench-creation-key");
        auto address = SVServer::ServerAddress::Parse("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
        SVServer::ServerAddressSettings::SetAll(*address);
        Engine::Runtime::Instance().SetRealtimeClock([] { return 1000.0; });
    }
    ~Environment() {
        Engine::Runtime::Reset();
        Platform::SecretStore::ResetDefault();
        Platform::KeyValueStore::ResetDefault();
        Platform::DataRoot::Reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::filesystem::path m_dir;
};

// Addresses the queue sent, in order.
class SentLog : public SVServer::Server::IQueueObserver {
public:
    void OnRequestSent(const QueueItem& item) override { uris.push_back(item.uri); }
    void OnAnswerReceived(const QueueItem&, const HTTP::Request&) override {}
    void OnRequestFailed(const QueueItem&, const SVCore::Utils::JsonTable&) override {}
    void OnRequestFinished(const QueueItem&) override {}
    std::vector<std::string> uris;
};

// The plain loop: the payload written straight into the query text, signed
// with a key set up once, handed to the HTTP client.
class PlainSender {
public:
    PlainSender(const SVServer::Server::AuthDetails& auth, std::string baseUri, std::vector<Request> requests)
        : m_auth(auth), m_baseUri(std::move(baseUri)), m_version(SVCore::Application::GetApplicationVersion()),
          m_requests(std::move(requests)) {
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_mac = EVP_MAC_CTX_new(mac);
        EVP_MAC_free(mac);
        char digest[] = "SHA256";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        const std::string& key = m_auth.authCreationKey();
        BenchRatio::Require(m_mac && EVP_MAC_init(m_mac, reinterpret_cast<const unsigned char*>(key.data()),
                                                  key.size(), params) == 1,
                            "the plain loop could not set its key up");
    }
    ~PlainSender() { EVP_MAC_CTX_free(m_mac); }
    PlainSender(const PlainSender&) = delete;
    PlainSender& operator=(const PlainSender&) = delete;

    // Signs and hands over every request; `uris` (when given) receives each address.
    void SendAll(std::vector<std::string>* uris) {
        for (Request& r : m_requests) {
            std::string prefix = m_baseUri + r.endpoint.value_or("");
            if (r.uriObject && !r.uriObject->empty()) prefix += "/" + *r.uriObject;
            if (r.action && !r.action->empty()) prefix += "/" + *r.action;
            r.requestData.uri = prefix;
            const std::string text = r.requestData.GetJson();
            const std::string hash = Sign(text);

            std::string uri = prefix;
            uri.reserve(prefix.size() + text.size() * 2 + 256);
            uri += '?';
            Member(uri, "install_id", m_auth.authInstallId());
            Member(uri, "game_id", SVServer::Server::AuthPayload::GAME_ID);
            Member(uri, "game_edition_id", m_auth.authGameEditionId());
            Member(uri, "game_edition_version", m_version);
            Member(uri, "auth_resource_variant", m_auth.authResourceVariant());
            Member(uri, "utc_offset", std::to_string(r.utcOffset));
            Member(uri, "request_data", text);
            Member(uri, "request_data_hash", hash);
            Member(uri, "auth_player_id", m_auth.authPlayerId());
            if (uris) uris->push_back(uri);
            auto http = std::make_shared<HTTP::Request>("GET", std::move(uri));
            http->Send([this](HTTP::Request&) { ++m_answered; });
        }
        m_sentTotal += m_requests.size();
    }
    // Frames until every request sent came back.
    bool Settle() {
        return FramesUntil([this] { return m_answered == m_sentTotal; });
    }

private:

    std::string Sign(const std::string& text) {
        unsigned char mac[32];
        std::size_t length = 0;
        EVP_MAC_init(m_mac, nullptr, 0, nullptr);
        EVP_MAC_update(m_mac, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        EVP_MAC_final(m_mac, mac, &length, sizeof mac);
        char base64[45];
        int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64), mac, static_cast<int>(length));
        return std::string(base64, static_cast<std::size_t>(written));
    }
    static void Member(std::string& query, const char* name, const std::string& value) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        if (query.back() != '?') query += '&';
        query += name;
        query += '=';
        for (unsigned char c : value) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '~') {
                query += static_cast<char>(c);
            } else {
                query += '%';
                query += HEX[c >> 4];
                query += HEX[c & 15];
            }
        }
    }

    const SVServer::Server::AuthDetails& m_auth;  // of the backlog's server, which outlives this
    std::string m_baseUri;
    std::string m_version;
    std::vector<Request> m_requests;
    EVP_MAC_CTX* m_mac = nullptr;
    std::size_t m_sentTotal = 0;
    std::size_t m_answered = 0;
};

// A server with `size` different requests queued, and the plain loop over copies of them.
class Backlog {
public:
    explicit Backlog(int size) : m_size(size) {
        m_server = std::make_unique<Server>();
        m_server->Initialise(nullptr);
        for (int i = 0; i < size; ++i) {
            Request r;
            r.endpoint = "inventory";
            r.uriObject = "item-" + std::to_string(i);
            r.requestData.args.Set("player_ids", SVCore::Utils::JsonList{SVCore::Utils::JsonValue("bench-player")});
            r.requestData.args.Set("page", int32_t{i});
            m_server->QueueRequest(std::move(r), "bench", nullptr, nullptr, nullptr, 0, -1.0f);
        }
        std::vector<Request> copies;
        for (const auto& item : m_server->GetRequestQueue().Items()) copies.push_back(item->request);
        m_plain = std::make_unique<PlainSender>(m_server->GetAuthPlayer(), m_server->GetBaseURI(), std::move(copies));
    }
    ~Backlog() {
        m_server->SetObserver(nullptr);
        m_plain.reset();
        m_server.reset();
    }

    int Size() const { return m_size; }
    int Waiting() const {
        int n = 0;
        for (const auto& item : m_server->GetRequestQueue().Items()) n += SVServer::Server::IsWaiting(item->status);
        return n;
    }
    // Frames until every item came back and waits again.
    bool SettleAllWaiting() {
        return FramesUntil([this] { return Waiting() == m_size; });
    }
    // The checks that send a backlog of this size, one after another.
    int Checks() const { return static_cast<int>((static_cast<std::size_t>(m_size) + BOUND - 1) / BOUND); }
    void Drain() {
        for (int i = 0; i < Checks(); ++i) m_server->CheckQueue();
    }

    Server& GetServer() { return *m_server; }
    PlainSender& Plain() { return *m_plain; }

private:
    int m_size;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<PlainSender> m_plain;
};

std::map<int, std::unique_ptr<Backlog>> g_backlogs;

void BM_QueueChecks(benchmark::State& state) {
    Backlog& b = *g_backlogs.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.SettleAllWaiting()) {
            state.SkipWithError("items did not come back");
            break;
        }
        state.ResumeTiming();
        b.Drain();
    }
    if (b.Waiting() != 0) state.SkipWithError("the checks did not send every item");
    state.SetItemsProcessed(state.iterations() * b.Size());
}

void BM_PlainLoop(benchmark::State& state) {
    Backlog& b = *g_backlogs.at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.Plain().Settle()) {
            state.SkipWithError("requests did not come back");
            break;
        }
        state.ResumeTiming();
        b.Plain().SendAll(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * b.Size());
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The value below which `share` of the sorted times lie (nearest rank).
double Quantile(const std::vector<double>& sorted, double share) {
    const std::size_t rank = static_cast<std::size_t>(share * static_cast<double>(sorted.size()));
    return sorted[std::min(rank, sorted.size() - 1)];
}

// Drains the largest backlog a few times, timing every check on its own.
void PrintLongestCheck(Backlog& b, int rounds) {
    // Room made first, so that the record's own growth does not stir the heap between checks.
    std::vector<double> cpu;
    std::vector<double> wall;
    cpu.reserve(static_cast<std::size_t>(rounds * b.Checks()));
    wall.reserve(cpu.capacity());
    for (int round = 0; round < rounds; ++round) {
        BenchRatio::Require(b.SettleAllWaiting(), "the items did not come back");
        for (int i = 0; i < b.Checks(); ++i) {
            const auto wall0 = std::chrono::steady_clock::now();
            const double cpu0 = ThreadCpuMs();
            b.GetServer().CheckQueue();
            cpu.push_back(ThreadCpuMs() - cpu0);
            wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count());
            if (std::getenv("QUEUE_BENCH_TRACE") && cpu.back() > 2.0)
                std::printf("  round %d check %d: CPU %.3f ms wall %.3f ms\n", round, i, cpu.back(), wall.back());
        }
        BenchRatio::Require(b.Waiting() == 0, "the checks did not send every item");
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf("checks with %d items waiting (%zu checks over %d rounds, at most %zu sends each):\n", b.Size(),
                cpu.size(), rounds, BOUND);
    for (const auto& [name, times] : {std::pair{"CPU ", &cpu}, std::pair{"wall", &wall}})
        std::printf("  %s median %.3f ms, 95th percentile %.3f ms, 99th percentile %.3f ms, longest %.3f ms\n", name,
                    Quantile(*times, 0.5), Quantile(*times, 0.95), Quantile(*times, 0.99), times->back());
    std::fflush(stdout);
}

std::string SizeText(int n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + (n == 1 ? " item" : " items");
}

}  // namespace

BENCHMARK(BM_QueueChecks)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    int status = 0;
    {
        Environment environment;
        for (int n : SIZES) g_backlogs[n] = std::make_unique<Backlog>(n);

        // The same work: the checks send every item once, and the plain loop
        // sends exactly the addresses the queue sent, in the same order.
        for (auto& [n, b] : g_backlogs) {
            SentLog log;
            b->GetServer().SetObserver(&log);
            BenchRatio::Require(b->SettleAllWaiting(), "the items did not settle as waiting");
            b->Drain();
            b->GetServer().SetObserver(nullptr);
            BenchRatio::Require(b->Waiting() == 0, "the checks did not send every waiting item");
            BenchRatio::Require(log.uris.size() == static_cast<std::size_t>(n), "an item was sent twice");
            std::vector<std::string> plain;
            b->Plain().SendAll(&plain);
            BenchRatio::Require(plain == log.uris, "the plain loop's addresses differ from the queue's");
            BenchRatio::Require(b->Plain().Settle(), "the plain loop's requests did not come back");
        }
        // Fewer sends than the bound make one check; a full bound per check otherwise.
        BenchRatio::Require(g_backlogs.at(10000)->Checks() == static_cast<int>(10000 / BOUND), "unexpected bound");

        // QUEUE_BENCH_NO_LONGEST=1 skips these rounds, e.g. to count instructions
        // under callgrind, where settling 10,000 items takes minutes.
        // QUEUE_BENCH_ROUNDS sets how many times the backlog is drained one check
        // at a time (5); QUEUE_BENCH_TRACE=1 prints each check longer than 2 ms.
        if (!std::getenv("QUEUE_BENCH_NO_LONGEST")) {
            const char* rounds = std::getenv("QUEUE_BENCH_ROUNDS");
            PrintLongestCheck(*g_backlogs.at(10000), rounds ? std::max(1, std::atoi(rounds)) : 5);
        }

        std::vector<BenchRatio::Comparison> comparisons;
        for (int n : SIZES)
            comparisons.push_back({"queue check per waiting item | " + SizeText(n),
                                   "plain loop signing and handing over the same requests",
                                   "BM_QueueChecks/" + std::to_string(n), "BM_PlainLoop/" + std::to_string(n)});
        status = BenchRatio::Main(argc, argv, comparisons);
        g_backlogs.clear();
    }
    return status;
}
