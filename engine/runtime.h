#pragma once
// The engine's run state: scenes and their objects, the frame loop, routines,
// time, deferred destruction and the hooks of the physics and animation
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
#include "engine/routine.h"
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

struct SceneData {
    int handle = 0;
    std::string name;
    bool persistent = false;
    std::vector<std::unique_ptr<GameObject>> roots;
};

namespace Detail {
struct RoutineTask {
    uint64_t id = 0;
    Component* host = nullptr;
    std::shared_ptr<ObjectLife> hostLife;
    Routine::Handle top;
    std::coroutine_handle<> resumePoint;
    WaitSpec wait;
    double target = 0.0;
    int64_t resumeFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool ended = false;
};
}  // namespace Detail

class Runtime {
public:
    static Runtime& Instance();
    // Tears everything down (OnDisable/OnDestroy of live components, routines
    // stopped) and starts a fresh engine; runs every reset hook.
    static void Reset();
    // Functions run by every Reset, after the teardown, to clear class-wide
    // state of other layers (singletons, registries). Kept across resets.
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

    void SetPhysicsWorld(IPhysicsWorld* world) { m_physics = world; }
    IPhysicsWorld* PhysicsWorld() const { return m_physics; }
    void SetAnimationSystem(IAnimationSystem* system) { m_animation = system; }
    // Calls the trigger callback on every live, enabled component of `receiver`.
    void DispatchTrigger(TriggerPhase phase, GameObject* receiver, const Ref<Collider>& other);

    // Destruction.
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
    SceneData* FindScene(int handle) const;
    // A new empty scene (for code-built content).
    Scene CreateScene(const std::string& name);
    void UnloadScene(Scene scene);

    // Visits every live component in update order (callback answers false to stop).
    template <class F>
    void ForEachComponent(F&& f) const {
        for (Component* c : m_components)
            if (c && !c->m_destroyed)
                if (!f(c)) return;
        for (Component* c : m_newComponents)
            if (c && !c->m_destroyed)
                if (!f(c)) return;
    }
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

    // Routines (used by Component).
    RoutineHandle StartRoutine(Component* host, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines(Component* host);
    bool IsRoutineRunning(uint64_t id) const;
    size_t RunningRoutineCount() const;

    // Object building (used by GameObject, prefabs and scenes).
    GameObject* CreateObject(std::string name, Transform* parent, SceneData* scene, bool loading);
    void AttachComponent(GameObject* owner, std::unique_ptr<Component> component, bool runCallbacks);
    // Finishes objects built with loading = true: Awake/OnEnable in execution order.
    void ActivateLoaded(const std::vector<GameObject*>& roots);
    void SetObjectActive(GameObject* object, bool active);
    void SetComponentEnabled(Component* component, bool enabled);
    void Reparent(GameObject* object, GameObject* newParent, int siblingIndex);
    void SetSiblingIndex(GameObject* object, int index);

    // Scene loading internals (see SceneManager).
    void QueueSceneLoad(std::function<void()> load) { m_pendingLoads.push_back(std::move(load)); }
    SceneData* AddSceneData(const std::string& name);

    struct TimeState {
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        float timeScale = 1.0f;
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 1.0f / 3.0f;
        int64_t frameCount = 0;
        double realtimeStart = 0.0;
        bool inFixedStep = false;
        float fixedAccumulator = 0.0f;
    };
    TimeState& TimeData() { return m_time; }
    double RealNow() const;

    // Used by the routine awaiters.
    void SuspendCurrent(std::coroutine_handle<> h, const Detail::WaitSpec& spec);

private:
    Runtime();
    ~Runtime() = delete;
    void Init();
    void Teardown();

    void InsertComponent(Component* c);
    void MergeNewComponents();
    void SyncComponent(Component* c);
    void SyncTree(GameObject* root);
    void CollectTree(GameObject* root, std::vector<GameObject*>& out) const;
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void ProcessDeferredDestroys(bool all);
    void FreeGraveyard();
    void CompactLists();
    std::unique_ptr<GameObject> Detach(GameObject* object);
    void SetSceneRecursive(GameObject* object, SceneData* scene);
    void UnloadSceneData(SceneData* scene);

    void StopRoutinesOf(Component* host);
    void EndTask(Detail::RoutineTask& task);
    void Resume(Detail::RoutineTask& task);
    void RunRoutinePass(bool endOfFrame);
    bool WaitSatisfied(Detail::RoutineTask& task, bool endOfFrame);

    template <class F>
    void ForEachLive(F&& f);

    TimeState m_time;
    std::function<double()> m_realClock;
    IPhysicsWorld* m_physics = nullptr;
    IAnimationSystem* m_animation = nullptr;
    bool m_inTick = false;
    bool m_quitting = false;
    bool m_paused = false;
    bool m_inEndOfFramePass = false;
    int m_iterating = 0;

    std::vector<std::unique_ptr<SceneData>> m_scenes;
    std::unique_ptr<SceneData> m_persistent;
    SceneData* m_activeScene = nullptr;
    int m_nextSceneHandle = 1;

    std::vector<Component*> m_components;     // sorted by (order, sequence)
    std::vector<Component*> m_newComponents;  // added while a phase iterates
    uint64_t m_nextSequence = 1;

    struct PendingDestroy {
        Ref<Object> target;
        bool isObject;
        double dueTime;
    };
    std::vector<PendingDestroy> m_pendingDestroys;
    std::vector<std::unique_ptr<Object>> m_graveyard;
    std::vector<std::function<void()>> m_pendingLoads;

    std::vector<std::unique_ptr<Detail::RoutineTask>> m_tasks;
    Detail::RoutineTask* m_currentTask = nullptr;
    uint64_t m_nextRoutineId = 1;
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
