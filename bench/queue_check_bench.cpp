// The request queue's check with 100 items waiting, beside an idle engine
// frame, in one run. Each check signs and hands 100 requests to the HTTP
// client; they go to a closed port on 127.0.0.1, come back as "no answer"
// and wait again (forced retry) before the next timed check. The real clock
// stands still, so the queue's own tick never runs in between, and the idle
// frames run with the 100 items waiting and the tick routine asleep.
//
// The two run interleaved (bench_ratio.h), which prints the ratio line.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "backend/http/server_address.h"
#include "backend/client/server.h"
#include "engine/runtime.h"
#include "platform/storage/data_root.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/secret_store.h"

namespace {

using SVServer::Server::QueueStatus;
using SVServer::Server::Request;
using SVServer::Server::Server;

constexpr int ITEMS = 100;
constexpr float FRAME = 1.0f / 60.0f;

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

class Fixture {
public:
    Fixture() {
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

        m_server = std::make_unique<Server>();
        m_server->Initialise(nullptr);
        for (int i = 0; i < ITEMS; ++i) {
            Request r;
            r.endpoint = "inventory";
            r.uriObject = "item-" + std::to_string(i);
            r.requestData.args.Set("player_ids", SVCore::Utils::JsonList{SVCore::Utils::JsonValue("bench-player")});
            r.requestData.args.Set("page", int32_t{i});
            m_server->QueueRequest(std::move(r), "bench", nullptr, nullptr, nullptr, 0, -1.0f);
        }
    }

    ~Fixture() {
        m_server.reset();
        Engine::Runtime::Reset();
        Platform::SecretStore::ResetDefault();
        Platform::KeyValueStore::ResetDefault();
        Platform::DataRoot::Reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    int Waiting() const {
        int n = 0;
        for (const auto& item : m_server->GetRequestQueue().Items()) n += SVServer::Server::IsWaiting(item->status);
        return n;
    }
    // Frames until every item came back and waits again.
    bool SettleAllWaiting() {
        for (int i = 0; i < 20000 && Waiting() < ITEMS; ++i) {
            Engine::Runtime::Instance().Tick(FRAME);
            if (i % 16 == 15) usleep(200);
        }
        return Waiting() == ITEMS;
    }

    Server& GetServer() { return *m_server; }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<Server> m_server;
};

Fixture* g_fixture = nullptr;

void BM_QueueCheck_100Waiting(benchmark::State& state) {
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        state.PauseTiming();
        if (!f.SettleAllWaiting()) {
            state.SkipWithError("items did not come back");
            break;
        }
        state.ResumeTiming();
        f.GetServer().CheckQueue();
        state.PauseTiming();
        int sent = ITEMS - f.Waiting();
        state.ResumeTiming();
        if (sent != ITEMS) {
            state.SkipWithError("a check did not send every waiting item");
            break;
        }
    }
}

void BM_IdleFrame(benchmark::State& state) {
    Fixture& f = *g_fixture;
    if (!f.SettleAllWaiting()) {
        state.SkipWithError("items did not come back");
        return;
    }
    for (auto _ : state) Engine::Runtime::Instance().Tick(FRAME);
    // Idle: the tick slept, nothing was sent.
    if (f.Waiting() != ITEMS) state.SkipWithError("an idle frame sent something");
}

}  // namespace

BENCHMARK(BM_QueueCheck_100Waiting)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    Fixture fixture;
    g_fixture = &fixture;
    // The work each side does: a check sends all 100 waiting items, an idle frame sends none.
    BenchRatio::Require(fixture.SettleAllWaiting(), "the items did not settle as waiting");
    fixture.GetServer().CheckQueue();
    BenchRatio::Require(fixture.Waiting() == 0, "a check did not send every waiting item");
    BenchRatio::Require(fixture.SettleAllWaiting(), "the items did not come back");
    Engine::Runtime::Instance().Tick(FRAME);
    BenchRatio::Require(fixture.Waiting() == ITEMS, "an idle frame sent something");
    int status = BenchRatio::Main(argc, argv,
                                  {{"queue check, 100 items waiting", "idle engine frame", "BM_QueueCheck_100Waiting",
                                    "BM_IdleFrame"}});
    g_fixture = nullptr;
    return status;
}
