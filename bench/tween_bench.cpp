// Running tweens stepped through engine frames against a plain loop that
// lerps the same values over the same frames, interleaved in one process:
// 1,000 MoveTo tweens (world positions of 1,000 objects) and 1,000 LerpColour
// tweens (colours handed to a callback that stores them). The plain loop
// keeps the same start, end and elapsed time per value and writes the same
// positions to the same kind of objects (through handles, as the tweens) and
// the colours straight into their slots (no callback). Before measuring, both run the same tweens to their end and must
// land on the same values.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "template/routines/coroutine_utils.h"

namespace {

using Engine::Color;
using Engine::Vector3;

constexpr float FRAME = 1.0f / 60.0f;
constexpr int COUNT = 1000;
// Long enough that the measured frames never reach the end.
constexpr float RUNNING_DURATION = 1.0e6f;

class Host : public Engine::Component {};

Vector3 Origin(int i) { return Vector3(static_cast<float>(i), 0.0f, 0.0f); }
Vector3 Target(int i) { return Vector3(static_cast<float>(i), 10.0f, static_cast<float>(i % 7)); }
// Eighths and quarters: the blend at t = 1 lands exactly on the end.
Color StartColour(int i) { return Color(0.0f, static_cast<float>(i % 8) / 8.0f, 1.0f, 1.0f); }
Color EndColour(int i) { return Color(1.0f, 0.5f, static_cast<float>(i % 4) / 4.0f, 0.0f); }

// The objects both sides move and the colour slots both sides fill.
struct World {
    std::vector<Engine::Transform*> movers;
    std::vector<Color> colours;
};

World MakeWorld() {
    World w;
    for (int i = 0; i < COUNT; ++i) w.movers.push_back(Engine::GameObject::Create("Mover")->GetTransform());
    w.colours.assign(COUNT, Color());
    return w;
}

// Ours: the tweens on one host, stepped by engine frames.
World StartTweens(float duration) {
    Engine::Runtime::Reset();
    Engine::Runtime::Instance().Tick(FRAME);  // the first step sees a frame's delta time
    World w = MakeWorld();
    Host* host = Engine::GameObject::Create("Host")->AddComponent<Host>();
    for (int i = 0; i < COUNT; ++i) {
        host->StartRoutine(CoroutineUtils::MoveTo(w.movers[i], Origin(i), Target(i), duration));
        Color* slot = &w.colours[i];
        host->StartRoutine(
            CoroutineUtils::LerpColour(StartColour(i), EndColour(i), duration, [slot](Color c) { *slot = c; }));
    }
    return w;
}

// The peer: the same blends by hand, one record per value.
struct PlainLoop {
    // Held as handles, as any loop keeping engine objects across frames must.
    struct Move {
        Engine::Ref<Engine::Transform> transform;
        Vector3 origin, target;
        float elapsed;
    };
    struct Fade {
        Color* slot;
        Color start, end;
        float elapsed;
    };
    std::vector<Move> moves;
    std::vector<Fade> fades;
    float duration = 1.0f;

    void Step(float dt) {
        for (Move& m : moves) {
            Engine::Transform* t = m.transform.Get();
            if (!t || m.elapsed > duration) continue;
            m.elapsed += dt;
            t->SetPosition(Engine::Math::Lerp(m.origin, m.target, m.elapsed / duration));
        }
        for (Fade& f : fades) {
            if (f.elapsed > duration) continue;
            f.elapsed += dt;
            *f.slot = Color::Lerp(f.start, f.end, f.elapsed / duration);
        }
    }
};

World s_world;
PlainLoop s_peer;

void BuildPeer(World& w, float duration) {
    s_peer = PlainLoop{};
    s_peer.duration = duration;
    for (int i = 0; i < COUNT; ++i) {
        s_peer.moves.push_back({w.movers[i], Origin(i), Target(i), 0.0f});
        s_peer.fades.push_back({&w.colours[i], StartColour(i), EndColour(i), 0.0f});
    }
    s_peer.Step(FRAME);  // the first step, as a started tween takes it at once
}

void Ours(benchmark::State& state) {
    s_world = StartTweens(RUNNING_DURATION);
    for (auto _ : state) Engine::Runtime::Instance().Tick(FRAME);
    benchmark::DoNotOptimize(s_world.colours.data());
    state.SetItemsProcessed(state.iterations() * 2 * COUNT);
}

void Peer(benchmark::State& state) {
    Engine::Runtime::Reset();
    s_world = MakeWorld();
    BuildPeer(s_world, RUNNING_DURATION);
    for (auto _ : state) s_peer.Step(FRAME);
    benchmark::DoNotOptimize(s_world.colours.data());
    state.SetItemsProcessed(state.iterations() * 2 * COUNT);
}

// Both sides run the same one-second tweens to their end and land on the
// same positions and colours: the end values.
bool SameEnd() {
    const float duration = 1.0f;
    World ours = StartTweens(duration);
    for (int f = 0; f < 80; ++f) Engine::Runtime::Instance().Tick(FRAME);
    if (Engine::Runtime::Instance().RunningRoutineCount() != 0) {
        std::fprintf(stderr, "bench: %zu tweens still running\n", Engine::Runtime::Instance().RunningRoutineCount());
        return false;
    }
    std::vector<Vector3> ourPositions;
    for (auto* t : ours.movers) ourPositions.push_back(t->Position());
    const std::vector<Color> ourColours = ours.colours;

    Engine::Runtime::Reset();
    World peer = MakeWorld();
    BuildPeer(peer, duration);
    for (int f = 0; f < 80; ++f) s_peer.Step(FRAME);
    for (int i = 0; i < COUNT; ++i) {
        if (ourPositions[i] != peer.movers[i]->Position() || ourPositions[i] != Target(i) ||
            !(ourColours[i] == peer.colours[i]) || !(ourColours[i] == EndColour(i))) {
            const Vector3 p = peer.movers[i]->Position();
            std::fprintf(stderr, "bench: value %d: ours (%g %g %g) (%g %g %g %g), peer (%g %g %g) (%g %g %g %g)\n", i,
                         ourPositions[i].x, ourPositions[i].y, ourPositions[i].z, ourColours[i].r, ourColours[i].g,
                         ourColours[i].b, ourColours[i].a, p.x, p.y, p.z, peer.colours[i].r, peer.colours[i].g,
                         peer.colours[i].b, peer.colours[i].a);
            return false;
        }
    }
    return true;
}

}  // namespace

BENCHMARK(Ours);
BENCHMARK(Peer);

int main(int argc, char** argv) {
    BenchRatio::Require(SameEnd(), "tweens and the plain loop did not end on the same values");
    const int status = BenchRatio::Main(
        argc, argv,
        {{"tweens: 1,000 MoveTo and 1,000 LerpColour running, one frame", "plain loop lerping the same values", "Ours",
          "Peer"}});
    Engine::Runtime::Reset();
    return status;
}
