#pragma once
// The engine's run: the frame loop over its parts (object tree, destruction
// queue, scene registry, routine scheduler, frame clock; see engine/detail/),
// application pause and quit, and the hooks of the physics and animation
// systems. One instance per process, on the main thread.
//
// One frame, Tick(dt):
//   1. pending scene loads          2. input sampling
//   3. Start of new components      4. fixed steps (FixedUpdate, physics, triggers)
//   5. Update                       6. routines waiting on a frame, time or condition
//   7. animation                    8. LateUpdate
//   9. end-of-frame routines       10. deferred destruction

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace Engine {

// Steps the physics of one fixed step, after FixedUpdate. Report trigger
// contacts from inside FixedStep through Runtime::DispatchTrigger.
class IPhysicsWorld {
public:
    virtual ~IPhysicsWorld() = default;
    virtual void FixedStep(float dt) = 0;
};

// Advances animation once per frame, between routines and LateUpdate.
class IAnimationSystem {
public:
    virtual ~IAnimationSystem() = default;
    virtual void Animate(float dt) = 0;
};

enum class TriggerPhase { Enter, Stay, Exit };

class Runtime {
public:
    static Runtime& Instance();
    // Tears everything down (OnDisable/OnDestroy of live components, routines
    // stopped), runs the engine's reset hooks (Platform::ResetHooks,
    // Scope::Engine) and starts a fresh engine.
    static void Reset();
    // Registers a reset run by Reset: Platform::ResetHooks::Add(Scope::Engine, hook).
    static void AddResetHook(std::function<void()> hook);

    void Tick(float unscaledDeltaSeconds);
    bool InTick() const { return m_inTick; }

    // Application state, broadcast to every awake live component.
    void Pause(bool paused);
    void Quit();
    bool IsQuitting() const { return m_quitting; }
    bool IsPaused() const { return m_paused; }

    // Real clock in seconds (monotonic); empty restores the steady clock.
    void SetRealtimeClock(std::function<double()> clock);

    // The physics step and the animation system are not owned; whoever sets
    // one clears it (sets nullptr) before destroying it, and Reset clears both.
    void SetPhysicsWorld(IPhysicsWorld* world) { m_physics = world; }
    IPhysicsWorld* PhysicsWorld() const { return m_physics; }
    void SetAnimationSystem(IAnimationSystem* system) { m_animation = system; }
    // Calls the trigger callback on every live, enabled component of `receiver`.
    void DispatchTrigger(TriggerPhase phase, GameObject* receiver, const Ref<Collider>& other);

    // Destruction: at the end of the frame (or once the delay has passed);
    // requested outside a frame, before the next frame's first callback.
    void Destroy(GameObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component, float delaySeconds = 0.0f);
    void DestroyImmediate(GameObject* object);
    void DestroyImmediate(Component* component);
    void DontDestroyOnLoad(GameObject* object);

    // Scenes.
    Scene ActiveScene() const;
    bool SetActiveScene(Scene scene);
    Scene PersistentScene() const;
    std::vector<Scene> LoadedScenes() const;  // in load order, persistent scene last
    Scene SceneByName(const std::string& name) const;
    // A new empty scene (for code-built content).
    Scene CreateScene(const std::string& name);
    void UnloadScene(Scene scene);

    // Visits every live component in update order (callback answers false to stop).
    void ForEachComponent(const std::function<bool(Component*)>& visit) const;
    // First-created live component of T (or derived) that is enabled on an
    // object active in the hierarchy (or any, with includeInactive). A
    // component whose Awake has not run yet (its scene is being activated)
    // counts as found.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* best = nullptr;
        uint64_t bestSeq = UINT64_MAX;
        ForEachComponent([&](Component* c) {
            if (c->m_sequence < bestSeq && (includeInactive || IsFindable(c)))
                if (T* t = dynamic_cast<T*>(c)) {
                    best = t;
                    bestSeq = c->m_sequence;
                }
            return true;
        });
        return best;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<std::pair<uint64_t, T*>> found;
        ForEachComponent([&](Component* c) {
            if (includeInactive || IsFindable(c))
                if (T* t = dynamic_cast<T*>(c)) found.emplace_back(c->m_sequence, t);
            return true;
        });
        std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<T*> out;
        for (auto& f : found) out.push_back(f.second);
        return out;
    }

    static bool IsFindable(const Component* c) {
        return !c->m_destroying && c->m_enabled && c->m_gameObject->ActiveInHierarchy();
    }

    size_t RunningRoutineCount() const;

private:
    Runtime();
    ~Runtime() = delete;
    void Init();
    void Teardown();
    void RunFixedSteps();

    IPhysicsWorld* m_physics = nullptr;
    IAnimationSystem* m_animation = nullptr;
    bool m_inTick = false;
    bool m_quitting = false;
    bool m_paused = false;
};

// Shorthands on the single runtime.
inline void Tick(float dt) { Runtime::Instance().Tick(dt); }
inline void Destroy(GameObject* object, float delaySeconds = 0.0f) { Runtime::Instance().Destroy(object, delaySeconds); }
inline void Destroy(Component* component, float delaySeconds = 0.0f) { Runtime::Instance().Destroy(component, delaySeconds); }
inline void DestroyImmediate(GameObject* object) { Runtime::Instance().DestroyImmediate(object); }
inline void DestroyImmediate(Component* component) { Runtime::Instance().DestroyImmediate(component); }
inline void DontDestroyOnLoad(GameObject* object) { Runtime::Instance().DontDestroyOnLoad(object); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Instance().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Runtime::Instance().FindObjectsOfType<T>(includeInactive);
}

}  // namespace Engine
