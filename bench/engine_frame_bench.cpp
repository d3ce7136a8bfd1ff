// Engine frame against a plain loop doing the same phases, interleaved in one
// process: 100, 1,000 and 10,000 objects with one trivial component each
// (it counts its Update calls). The plain loop keeps objects of its own in a
// vector, advances a fixed-step accumulator and calls Update on each through
// its virtual. Both must have counted the same calls.
//
// Components are user code the engine cannot see into, so the plain loop may
// not see into its objects either: their Update is a real virtual call
// (not inlined, not guessed from the one override in this file), the way a
// game's own loop over its behaviours would run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "bench/bench_ratio.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr float FIXED = 0.02f;
const int SIZES[] = {100, 1000, 10000};

class Counter : public Engine::Component {
public:
    int64_t* total = nullptr;

protected:
    void Update() override { ++*total; }
};

}  // namespace

// The peer's objects: a virtual Update like a component's.
class PlainBehaviour {
public:
    virtual ~PlainBehaviour() = default;
    virtual void Update() = 0;
};

namespace {

class PlainCounter : public PlainBehaviour {
public:
    // Not inlined: the only override in this file would otherwise be guessed
    // and inlined into the loop, which no game's loop over its behaviours gets.
    [[gnu::noinline]] void Update() override { ++*total; }
    int64_t* total = nullptr;
};

struct PlainLoop {
    std::vector<std::unique_ptr<PlainBehaviour>> objects;
    float accumulator = 0.0f;
    double time = 0.0;
    int64_t fixedSteps = 0;
    void Tick(float dt) {
        time += dt;
        accumulator += dt;
        while (accumulator >= FIXED) {
            accumulator -= FIXED;
            ++fixedSteps;
        }
        for (auto& o : objects) o->Update();
    }
};

int64_t s_oursTotal = 0;
int64_t s_peerTotal = 0;
PlainLoop s_peer;

void Build(int n) {
    Engine::Runtime::Reset();
    s_oursTotal = 0;
    for (int i = 0; i < n; ++i) Engine::GameObject::Create("Object")->AddComponent<Counter>()->total = &s_oursTotal;
    Engine::Runtime::Instance().Tick(FRAME);  // Start, and the first Update
    s_peer = PlainLoop{};
    s_peerTotal = 0;
    for (int i = 0; i < n; ++i) {
        auto o = std::make_unique<PlainCounter>();
        o->total = &s_peerTotal;
        s_peer.objects.push_back(std::move(o));
    }
    s_peer.Tick(FRAME);
}

void Ours(benchmark::State& state) {
    Build(static_cast<int>(state.range(0)));
    for (auto _ : state) Engine::Runtime::Instance().Tick(FRAME);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Peer(benchmark::State& state) {
    Build(static_cast<int>(state.range(0)));
    for (auto _ : state) s_peer.Tick(FRAME);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both sides run the same frames and count the same Update calls.
bool SameWork(int n) {
    Build(n);
    for (int i = 0; i < 100; ++i) {
        Engine::Runtime::Instance().Tick(FRAME);
        s_peer.Tick(FRAME);
    }
    return s_oursTotal == s_peerTotal && s_oursTotal == static_cast<int64_t>(n) * 101;
}

}  // namespace

BENCHMARK(Ours)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(Peer)->Arg(100)->Arg(1000)->Arg(10000);

int main(int argc, char** argv) {
    for (int n : SIZES) {
        const std::string what = "engine frame and plain loop did not count the same calls (" + std::to_string(n) + " objects)";
        BenchRatio::Require(SameWork(n), what.c_str());
    }
    std::vector<BenchRatio::Comparison> comparisons;
    for (int n : SIZES)
        comparisons.push_back({"engine frame, " + std::to_string(n) + " objects with one trivial component",
                               "plain loop, same phases", "Ours/" + std::to_string(n), "Peer/" + std::to_string(n)});
    const int status = BenchRatio::Main(argc, argv, comparisons);
    Engine::Runtime::Reset();
    return status;
}
