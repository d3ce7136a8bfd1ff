// Engine frame against a plain loop doing the same phases, interleaved in one
// process: a sweep of 100 to 100,000 objects with one small component each,
// whose Update writes the component (it counts its own calls). The plain loop
// keeps objects of its own in a vector, advances a fixed-step accumulator and
// calls Update on each through its virtual, which writes the object the same
// way. Both must have counted the same calls.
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
const int SIZES[] = {100, 1000, 10000, 100000};

class Counter : public Engine::Component {
public:
    int64_t updates = 0;

protected:
    void Update() override { ++updates; }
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
    [[gnu::noinline]] void Update() override { ++updates; }
    int64_t updates = 0;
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

// Our components live until the next Build (the engine reset destroys them).
std::vector<Counter*> s_ours;
PlainLoop s_peer;

void Build(int n) {
    Engine::Runtime::Reset();
    s_ours.clear();
    for (int i = 0; i < n; ++i) s_ours.push_back(Engine::GameObject::Create("Object")->AddComponent<Counter>());
    Engine::Runtime::Instance().Tick(FRAME);  // Start, and the first Update
    s_peer = PlainLoop{};
    for (int i = 0; i < n; ++i) s_peer.objects.push_back(std::make_unique<PlainCounter>());
    s_peer.Tick(FRAME);
}

int64_t OursTotal() {
    int64_t total = 0;
    for (const Counter* c : s_ours) total += c->updates;
    return total;
}

int64_t PeerTotal() {
    int64_t total = 0;
    for (const auto& o : s_peer.objects) total += static_cast<const PlainCounter&>(*o).updates;
    return total;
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

// Both sides run the same frames and count the same Update calls. One
// instantiation per size, so that the frames of one size can be counted
// alone (valgrind --tool=callgrind --toggle-collect='*SameWork<100000>*'
// with a benchmark filter that matches nothing).
template <int N>
[[gnu::noinline]] void SameWork() {
    Build(N);
    for (int i = 0; i < 100; ++i) {
        Engine::Runtime::Instance().Tick(FRAME);
        s_peer.Tick(FRAME);
    }
    const bool same = OursTotal() == PeerTotal() && OursTotal() == static_cast<int64_t>(N) * 101;
    const std::string what =
        "engine frame and plain loop did not count the same calls (" + std::to_string(N) + " objects)";
    BenchRatio::Require(same, what.c_str());
}

}  // namespace

BENCHMARK(Ours)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(Peer)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

int main(int argc, char** argv) {
    SameWork<100>();
    SameWork<1000>();
    SameWork<10000>();
    SameWork<100000>();
    std::vector<BenchRatio::Comparison> comparisons;
    for (int n : SIZES)
        comparisons.push_back({"engine frame, one component per object | " + std::to_string(n) + " objects",
                               "plain loop, virtual Update writing the object", "Ours/" + std::to_string(n),
                               "Peer/" + std::to_string(n)});
    const int status = BenchRatio::Main(argc, argv, comparisons);
    s_ours.clear();
    Engine::Runtime::Reset();
    return status;
}
