#include "engine/runtime.h"

#include <deque>
#include <string>

#include "engine/detail/destruction_queue.h"
#include "engine/detail/engine_parts.h"
#include "engine/detail/frame_clock.h"
#include "engine/detail/guarded.h"
#include "engine/detail/object_tree.h"
#include "engine/detail/routine_scheduler.h"
#include "engine/detail/scene_registry.h"
#include "engine/input.h"
#include "engine/log.h"
#include "platform/reset_hooks.h"

namespace Engine {

using Detail::Guarded;

namespace {

// The parts of the running engine: created with the runtime, never destroyed
// (objects are torn down by Reset, not by static destruction).
struct Parts {
    Detail::FrameClock clock;
    Detail::RoutineScheduler routines{clock};
    Detail::SceneRegistry scenes;
    Detail::ObjectTree tree{scenes, routines};
    Detail::DestructionQueue destruction{tree, routines};
    std::vector<std::function<void()>> pendingLoads;
    // The receivers' components of the trigger reports under way, one list
    // per nesting depth (a callback may cause another report); kept between
    // reports so that a steady contact does not allocate. A deque, so that a
    // deeper list never moves the ones above it.
    std::deque<std::vector<Ref<Component>>> triggerTargets;
    size_t triggerDepth = 0;
};

Parts& TheParts() {
    static Parts* s_parts = new Parts();
    return *s_parts;
}

}  // namespace

// ---------------------------------------------------------------- lifetime

Runtime& Runtime::Instance() {
    // Never destroyed: objects are torn down by Reset, not by static destruction.
    static Runtime* s_runtime = new Runtime();
    return *s_runtime;
}

Runtime::Runtime() { Init(); }

void Runtime::AddResetHook(std::function<void()> hook) {
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, std::move(hook));
}

void Runtime::Reset() {
    Runtime& r = Instance();
    r.Teardown();
    Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Engine);
    r.Init();
}

void Runtime::Init() {
    TheParts().clock.Restart();
    TheParts().scenes.Restart();
    m_physics = nullptr;
    m_animation = nullptr;
    m_inTick = false;
    m_quitting = false;
    m_paused = false;
}

void Runtime::Teardown() {
    Parts& p = TheParts();
    p.routines.EndAll();
    // Callbacks may create objects while the scenes go; repeat a few times.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        for (Detail::SceneData* s : p.scenes.All()) {
            // Last root first: taking each from the end keeps a teardown of
            // many roots linear.
            while (!s->roots.empty()) {
                any = true;
                GameObject* go = s->roots.back().get();
                // Already being destroyed, it cannot be detached: drop it. (A
                // count of the roots cannot tell: a callback may add one.)
                if (!go->IsAlive() || go->m_destroying) {
                    p.destruction.Bury(std::move(s->roots.back()));
                    s->roots.pop_back();
                    continue;
                }
                p.destruction.DestroyObjectNow(go);
            }
        }
        p.routines.EndAll();
        if (!any) break;
    }
    p.routines.Clear();
    p.pendingLoads.clear();
    p.tree.Clear();
    p.destruction.Clear();
    p.scenes.Clear();
}

void Runtime::SetRealtimeClock(std::function<double()> clock) { TheParts().clock.SetRealtimeClock(std::move(clock)); }

// ---------------------------------------------------------------- frame

void Runtime::Tick(float unscaledDeltaSeconds) {
    if (m_inTick) {
        Log::Error("Engine Tick called from inside a frame; ignored");
        return;
    }
    Parts& p = TheParts();
    Detail::FrameClock::State& time = p.clock.Data();
    // Destruction asked for between frames happens before this frame's first callback.
    p.destruction.ProcessDue(time.time, true);
    m_inTick = true;
    p.clock.BeginFrame(unscaledDeltaSeconds);

    // 1. Scene loads asked for since the last frame.
    if (!p.pendingLoads.empty()) {
        auto loads = std::move(p.pendingLoads);
        p.pendingLoads.clear();
        for (auto& load : loads) Guarded("scene load", load);
    }

    // 2. Input.
    Input::Sample();

    // 3. Start.
    p.tree.StartNewComponents();

    // 4. Fixed steps.
    RunFixedSteps();

    // 5. Update.
    p.tree.RunUpdate();

    // 6. Routines waiting on a frame, on time or on a condition.
    p.routines.RunPass(false);

    // 7. Animation.
    if (m_animation) {
        IAnimationSystem* animation = m_animation;
        float d = time.deltaTime;
        Guarded("animation", [animation, d] { animation->Animate(d); });
    }

    // 8. LateUpdate.
    p.tree.RunLateUpdate();

    // 9. End of frame.
    p.routines.RunPass(true);

    // 10. Deferred destruction.
    p.destruction.ProcessDue(time.time);
    p.tree.MergeNew();
    p.tree.Compact();
    p.routines.Compact();
    p.destruction.FreeGraveyard();
    m_inTick = false;
}

void Runtime::RunFixedSteps() {
    Parts& p = TheParts();
    Detail::FrameClock::State& time = p.clock.Data();
    if (time.fixedDeltaTime <= 0.0f) return;
    time.fixedAccumulator += std::min(time.deltaTime, time.maximumDeltaTime);
    const float frameDelta = time.deltaTime;
    while (time.fixedAccumulator + 1e-7f >= time.fixedDeltaTime) {
        time.fixedAccumulator -= time.fixedDeltaTime;
        if (time.fixedAccumulator < 0.0f) time.fixedAccumulator = 0.0f;
        time.inFixedStep = true;
        time.deltaTime = time.fixedDeltaTime;
        p.tree.RunFixedUpdate();
        if (m_physics) {
            IPhysicsWorld* physics = m_physics;
            float step = time.fixedDeltaTime;
            Guarded("physics step", [physics, step] { physics->FixedStep(step); });
        }
        time.fixedTime += time.fixedDeltaTime;
        time.deltaTime = frameDelta;
        time.inFixedStep = false;
    }
}

void Runtime::Pause(bool paused) {
    m_paused = paused;
    std::vector<Ref<Component>> live;
    TheParts().tree.ForEachComponent([&](Component* c) {
        if (c->m_awoken && !c->m_destroying) live.emplace_back(c);
        return true;
    });
    for (auto& r : live)
        if (Component* c = r.Get()) Guarded("OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

void Runtime::Quit() {
    m_quitting = true;
    std::vector<Ref<Component>> live;
    TheParts().tree.ForEachComponent([&](Component* c) {
        if (c->m_awoken && !c->m_destroying) live.emplace_back(c);
        return true;
    });
    for (auto& r : live)
        if (Component* c = r.Get()) Guarded("OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

void Runtime::DispatchTrigger(TriggerPhase phase, GameObject* receiver, const Ref<Collider>& other) {
    if (!receiver || !receiver->IsAlive()) return;
    Parts& p = TheParts();
    if (p.triggerDepth == p.triggerTargets.size()) p.triggerTargets.emplace_back();
    std::vector<Ref<Component>>& targets = p.triggerTargets[p.triggerDepth];
    struct Depth {
        Parts& parts;
        std::vector<Ref<Component>>& list;
        Depth(Parts& p, std::vector<Ref<Component>>& l) : parts(p), list(l) { ++parts.triggerDepth; }
        ~Depth() {
            list.clear();  // no handle outlives the report
            --parts.triggerDepth;
        }
    } depth(p, targets);
    targets.clear();
    for (auto& c : receiver->m_components)
        if (c->m_liveEnabled && !c->m_destroyed) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.Get();
        if (!c || !c->m_liveEnabled) continue;
        switch (phase) {
            case TriggerPhase::Enter: Guarded("OnTriggerEnter", [&] { c->OnTriggerEnter(other); }); break;
            case TriggerPhase::Stay: Guarded("OnTriggerStay", [&] { c->OnTriggerStay(other); }); break;
            case TriggerPhase::Exit: Guarded("OnTriggerExit", [&] { c->OnTriggerExit(other); }); break;
        }
    }
}

void Runtime::ForEachComponent(const std::function<bool(Component*)>& visit) const {
    TheParts().tree.ForEachComponent(visit);
}

size_t Runtime::RunningRoutineCount() const { return TheParts().routines.RunningCount(); }

// ---------------------------------------------------------------- destruction

void Runtime::Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    TheParts().destruction.Request(object, TheParts().clock.Data().time + std::max(0.0f, delaySeconds), !m_inTick);
}

void Runtime::Destroy(Component* component, float delaySeconds) {
    if (!component || !component->IsAlive()) return;
    TheParts().destruction.Request(component, TheParts().clock.Data().time + std::max(0.0f, delaySeconds), !m_inTick);
}

void Runtime::DestroyImmediate(GameObject* object) {
    if (object && object->IsAlive()) TheParts().destruction.DestroyObjectNow(object);
}

void Runtime::DestroyImmediate(Component* component) {
    if (component && component->IsAlive()) TheParts().destruction.DestroyComponentNow(component);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive() || object->m_destroying) return;
    if (object->m_parent) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + object->Name() + "'");
        return;
    }
    TheParts().tree.MoveToScene(object, TheParts().scenes.Persistent());
}

// ---------------------------------------------------------------- scenes

Scene Runtime::CreateScene(const std::string& name) { return Scene(TheParts().scenes.Add(name)->handle); }

Scene Runtime::ActiveScene() const {
    Detail::SceneData* s = TheParts().scenes.Active();
    return s ? Scene(s->handle) : Scene();
}

bool Runtime::SetActiveScene(Scene scene) { return TheParts().scenes.SetActive(TheParts().scenes.Find(scene)); }

Scene Runtime::PersistentScene() const {
    Detail::SceneData* s = TheParts().scenes.Persistent();
    return s ? Scene(s->handle) : Scene();
}

std::vector<Scene> Runtime::LoadedScenes() const { return TheParts().scenes.Loaded(); }

Scene Runtime::SceneByName(const std::string& name) const { return TheParts().scenes.ByName(name); }

void Runtime::UnloadScene(Scene scene) {
    Detail::SceneData* s = TheParts().scenes.Find(scene);
    if (!s || s->persistent) return;
    while (!s->roots.empty()) {
        GameObject* go = s->roots.front().get();
        // As in the teardown: one already being destroyed is dropped, and a
        // root made by a callback is destroyed in its turn, with its callbacks.
        if (!go->IsAlive() || go->m_destroying) {
            TheParts().destruction.Bury(std::move(s->roots.front()));
            s->roots.erase(s->roots.begin());
            continue;
        }
        TheParts().destruction.DestroyObjectNow(go);
    }
    TheParts().scenes.Remove(s);
}

// ---------------------------------------------------------------- parts

namespace {
// The parts as the rest of the engine reaches them: through the runtime, which
// sets them up (the default and the persistent scene) when it is first made.
// Code that creates objects before anything used the runtime (the HTTP
// dispatcher on a first send) would otherwise find no scene to put them in.
Parts& RunningParts() {
    (void)Runtime::Instance();
    return TheParts();
}
}  // namespace

namespace Detail {
FrameClock& Clock() { return RunningParts().clock; }
RoutineScheduler& Routines() { return RunningParts().routines; }
SceneRegistry& Scenes() { return RunningParts().scenes; }
ObjectTree& Tree() { return RunningParts().tree; }
DestructionQueue& Destruction() { return RunningParts().destruction; }
void QueueSceneLoad(std::function<void()> load) { RunningParts().pendingLoads.push_back(std::move(load)); }
IObjectHost& Host() { return Tree(); }
}  // namespace Detail

}  // namespace Engine
