#include "engine/runtime.h"

#include <chrono>
#include <exception>
#include <string>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/time.h"

namespace Engine {

namespace {

std::vector<std::function<void()>>& ResetHooks() {
    static std::vector<std::function<void()>> s_hooks;
    return s_hooks;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Engine callbacks are a boundary: an exception is logged and the frame goes on.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Exception(std::string(what) + ": " + e.what());
    } catch (...) {
        Log::Exception(std::string(what) + ": unknown exception");
    }
}

constexpr double TIME_EPSILON = 1e-6;

}  // namespace

// ---------------------------------------------------------------- lifetime

Runtime& Runtime::Instance() {
    // Never destroyed: objects are torn down by Reset, not by static destruction.
    static Runtime* s_runtime = new Runtime();
    return *s_runtime;
}

Runtime::Runtime() { Init(); }

void Runtime::AddResetHook(std::function<void()> hook) { ResetHooks().push_back(std::move(hook)); }

void Runtime::Reset() {
    Runtime& r = Instance();
    r.Teardown();
    for (auto& hook : ResetHooks()) hook();
    r.Init();
}

void Runtime::Init() {
    m_time = TimeState{};
    m_realClock = {};
    m_time.realtimeStart = RealNow();
    m_physics = nullptr;
    m_animation = nullptr;
    m_inTick = false;
    m_quitting = false;
    m_paused = false;
    m_inEndOfFramePass = false;
    m_iterating = 0;
    m_currentTask = nullptr;
    m_persistent = std::make_unique<SceneData>();
    m_persistent->handle = m_nextSceneHandle++;
    m_persistent->name = "DontDestroyOnLoad";
    m_persistent->persistent = true;
    m_activeScene = AddSceneData("Default");
}

void Runtime::Teardown() {
    for (auto& t : m_tasks) {
        t->running = false;
        EndTask(*t);
    }
    // Callbacks may create objects while the scenes go; repeat a few times.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        auto destroyAll = [&](SceneData* s) {
            while (!s->roots.empty()) {
                any = true;
                GameObject* go = s->roots.front().get();
                size_t before = s->roots.size();
                DestroyObjectNow(go);
                if (s->roots.size() == before) {
                    // Could not be detached (already being destroyed): drop it.
                    m_graveyard.push_back(std::move(s->roots.front()));
                    s->roots.erase(s->roots.begin());
                }
            }
        };
        for (size_t i = 0; i < m_scenes.size(); ++i) destroyAll(m_scenes[i].get());
        if (m_persistent) destroyAll(m_persistent.get());
        for (auto& t : m_tasks) EndTask(*t);
        if (!any) break;
    }
    m_tasks.clear();
    m_pendingDestroys.clear();
    m_pendingLoads.clear();
    m_components.clear();
    m_newComponents.clear();
    FreeGraveyard();
    m_scenes.clear();
    m_persistent.reset();
    m_activeScene = nullptr;
    Input::Reset();
    Random::Reset();
    Resources::ResetState();
    SceneManager::ResetState();
}

// ---------------------------------------------------------------- clock

double Runtime::RealNow() const { return m_realClock ? m_realClock() : SteadySeconds(); }

void Runtime::SetRealtimeClock(std::function<double()> clock) {
    // Before the first frame the new clock starts from zero; later it carries on.
    double current = m_time.frameCount > 0 ? RealNow() - m_time.realtimeStart : 0.0;
    m_realClock = std::move(clock);
    m_time.realtimeStart = RealNow() - current;
}

// ---------------------------------------------------------------- frame

template <class F>
void Runtime::ForEachLive(F&& f) {
    ++m_iterating;
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (c->m_destroyed || !c->m_liveEnabled || !c->m_started) continue;
        f(c);
    }
    --m_iterating;
}

void Runtime::Tick(float unscaledDeltaSeconds) {
    if (m_inTick) {
        Log::Error("Engine Tick called from inside a frame; ignored");
        return;
    }
    m_inTick = true;
    float dt = unscaledDeltaSeconds > 0.0f ? unscaledDeltaSeconds : 0.0f;
    m_time.frameCount++;
    m_time.unscaledDeltaTime = dt;
    m_time.deltaTime = dt * m_time.timeScale;
    m_time.unscaledTime += dt;
    m_time.time += m_time.deltaTime;

    // 1. Scene loads asked for since the last frame.
    if (!m_pendingLoads.empty()) {
        auto loads = std::move(m_pendingLoads);
        m_pendingLoads.clear();
        for (auto& load : loads) Guarded("scene load", load);
    }

    // 2. Input.
    Input::Sample();

    // 3. Start.
    MergeNewComponents();
    ++m_iterating;
    for (size_t i = 0, n = m_components.size(); i < n; ++i) {
        Component* c = m_components[i];
        if (c->m_destroyed || !c->m_liveEnabled || c->m_started) continue;
        c->m_started = true;
        Guarded("Start", [c] { c->Start(); });
    }
    --m_iterating;

    // 4. Fixed steps.
    if (m_time.fixedDeltaTime > 0.0f) {
        m_time.fixedAccumulator += std::min(m_time.deltaTime, m_time.maximumDeltaTime);
        const float frameDelta = m_time.deltaTime;
        while (m_time.fixedAccumulator + 1e-7f >= m_time.fixedDeltaTime) {
            m_time.fixedAccumulator -= m_time.fixedDeltaTime;
            if (m_time.fixedAccumulator < 0.0f) m_time.fixedAccumulator = 0.0f;
            m_time.inFixedStep = true;
            m_time.deltaTime = m_time.fixedDeltaTime;
            ForEachLive([](Component* c) { Guarded("FixedUpdate", [c] { c->FixedUpdate(); }); });
            if (m_physics) {
                IPhysicsWorld* physics = m_physics;
                float step = m_time.fixedDeltaTime;
                Guarded("physics step", [physics, step] { physics->FixedStep(step); });
            }
            m_time.fixedTime += m_time.fixedDeltaTime;
            m_time.deltaTime = frameDelta;
            m_time.inFixedStep = false;
        }
    }

    // 5. Update.
    ForEachLive([](Component* c) { Guarded("Update", [c] { c->Update(); }); });

    // 6. Routines waiting on a frame, on time or on a condition.
    RunRoutinePass(false);

    // 7. Animation.
    if (m_animation) {
        IAnimationSystem* animation = m_animation;
        float d = m_time.deltaTime;
        Guarded("animation", [animation, d] { animation->Animate(d); });
    }

    // 8. LateUpdate.
    ForEachLive([](Component* c) { Guarded("LateUpdate", [c] { c->LateUpdate(); }); });

    // 9. End of frame.
    RunRoutinePass(true);

    // 10. Deferred destruction.
    ProcessDeferredDestroys(false);
    MergeNewComponents();
    CompactLists();
    FreeGraveyard();
    m_inTick = false;
}

void Runtime::Pause(bool paused) {
    m_paused = paused;
    std::vector<Ref<Component>> live;
    ForEachComponent([&](Component* c) {
        if (c->m_awoken && !c->m_destroying) live.emplace_back(c);
        return true;
    });
    for (auto& r : live)
        if (Component* c = r.Get()) Guarded("OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

void Runtime::Quit() {
    m_quitting = true;
    std::vector<Ref<Component>> live;
    ForEachComponent([&](Component* c) {
        if (c->m_awoken && !c->m_destroying) live.emplace_back(c);
        return true;
    });
    for (auto& r : live)
        if (Component* c = r.Get()) Guarded("OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

void Runtime::DispatchTrigger(TriggerPhase phase, GameObject* receiver, const Ref<Collider>& other) {
    if (!receiver || !receiver->IsAlive()) return;
    std::vector<Ref<Component>> targets;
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

// ---------------------------------------------------------------- components

void Runtime::InsertComponent(Component* c) {
    c->m_sequence = m_nextSequence++;
    c->m_order = c->ExecutionOrder();
    if (m_iterating > 0) {
        m_newComponents.push_back(c);
        return;
    }
    auto it = std::upper_bound(m_components.begin(), m_components.end(), c, [](const Component* a, const Component* b) {
        return a->m_order < b->m_order || (a->m_order == b->m_order && a->m_sequence < b->m_sequence);
    });
    m_components.insert(it, c);
}

void Runtime::MergeNewComponents() {
    if (m_newComponents.empty() || m_iterating > 0) return;
    auto pending = std::move(m_newComponents);
    m_newComponents.clear();
    for (Component* c : pending) {
        if (c->m_destroyed) continue;
        auto it = std::upper_bound(m_components.begin(), m_components.end(), c, [](const Component* a, const Component* b) {
            return a->m_order < b->m_order || (a->m_order == b->m_order && a->m_sequence < b->m_sequence);
        });
        m_components.insert(it, c);
    }
}

void Runtime::CompactLists() {
    if (m_iterating > 0) return;
    std::erase_if(m_components, [](Component* c) { return c->m_destroyed; });
    std::erase_if(m_newComponents, [](Component* c) { return c->m_destroyed; });
    std::erase_if(m_tasks, [](const std::unique_ptr<Detail::RoutineTask>& t) { return t->ended && !t->running; });
}

void Runtime::FreeGraveyard() {
    if (m_graveyard.empty()) return;
    // Nothing of the engine points into these any more (lists were compacted).
    auto dead = std::move(m_graveyard);
    m_graveyard.clear();
    dead.clear();
}

void Runtime::SyncComponent(Component* c) {
    if (c->m_destroyed || c->m_destroying) return;
    GameObject* go = c->m_gameObject;
    if (go->m_loading) return;
    Ref<Component> self(c);
    if (go->m_activeInHierarchy && !c->m_awoken) {
        c->m_awoken = true;
        Guarded("Awake", [c] { c->Awake(); });
        if (!self || c->m_destroying) return;
    }
    bool should = c->m_awoken && c->m_enabled && go->m_activeInHierarchy;
    if (should && !c->m_liveEnabled) {
        c->m_liveEnabled = true;
        Guarded("OnEnable", [c] { c->OnEnable(); });
    } else if (!should && c->m_liveEnabled) {
        c->m_liveEnabled = false;
        Guarded("OnDisable", [c] { c->OnDisable(); });
    }
    if (self && !go->m_activeInHierarchy) StopRoutinesOf(c);
}

void Runtime::CollectTree(GameObject* root, std::vector<GameObject*>& out) const {
    out.push_back(root);
    for (size_t i = out.size() - 1; i < out.size(); ++i)
        for (auto& child : out[i]->m_children) out.push_back(child.get());
}

void Runtime::SyncTree(GameObject* root) {
    std::vector<GameObject*> objects;
    CollectTree(root, objects);
    for (GameObject* o : objects) {
        bool parentActive = o->m_parent ? o->m_parent->m_activeInHierarchy : true;
        o->m_activeInHierarchy = !o->m_loading && !o->m_destroying && o->m_activeSelf && parentActive && o->m_scene;
    }
    std::vector<Ref<Component>> components;
    for (GameObject* o : objects)
        for (auto& c : o->m_components) components.emplace_back(c.get());
    for (auto& r : components)
        if (Component* c = r.Get()) SyncComponent(c);
}

GameObject* Runtime::CreateObject(std::string name, Transform* parent, SceneData* scene, bool loading) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    if (parent) {
        GameObject* p = parent->GetGameObject();
        go->m_loading = loading || p->m_loading;
        go->m_parent = p;
        go->m_scene = p->m_scene;
        p->m_children.push_back(std::move(owned));
    } else {
        SceneData* s = scene ? scene : m_activeScene;
        go->m_loading = loading;
        go->m_scene = s;
        s->roots.push_back(std::move(owned));
    }
    go->m_activeInHierarchy =
        !go->m_loading && go->m_activeSelf && (!go->m_parent || go->m_parent->m_activeInHierarchy);
    return go;
}

void Runtime::AttachComponent(GameObject* owner, std::unique_ptr<Component> component, bool runCallbacks) {
    Component* c = component.get();
    c->m_gameObject = owner;
    owner->m_components.push_back(std::move(component));
    InsertComponent(c);
    if (owner->m_destroying) {
        c->m_destroying = true;
        return;
    }
    if (runCallbacks) SyncComponent(c);
}

void Runtime::ActivateLoaded(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> objects;
    for (GameObject* root : roots)
        if (root) CollectTree(root, objects);
    for (GameObject* o : objects) o->m_loading = false;
    for (GameObject* o : objects) {
        bool parentActive = o->m_parent ? o->m_parent->m_activeInHierarchy : true;
        o->m_activeInHierarchy = o->m_activeSelf && parentActive && o->m_scene && !o->m_destroying;
    }
    std::vector<Component*> components;
    for (GameObject* o : objects)
        for (auto& c : o->m_components) components.push_back(c.get());
    std::stable_sort(components.begin(), components.end(),
                     [](const Component* a, const Component* b) { return a->m_order < b->m_order; });
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (auto& r : refs)
        if (Component* c = r.Get()) SyncComponent(c);
}

void Runtime::SetObjectActive(GameObject* object, bool active) {
    if (object->m_activeSelf == active) return;
    object->m_activeSelf = active;
    if (object->m_loading) return;
    SyncTree(object);
}

void Runtime::SetComponentEnabled(Component* component, bool enabled) {
    if (component->m_enabled == enabled) return;
    component->m_enabled = enabled;
    SyncComponent(component);
}

// ---------------------------------------------------------------- tree

std::unique_ptr<GameObject> Runtime::Detach(GameObject* object) {
    auto& list = object->m_parent ? object->m_parent->m_children : object->m_scene->roots;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void Runtime::SetSceneRecursive(GameObject* object, SceneData* scene) {
    std::vector<GameObject*> objects;
    CollectTree(object, objects);
    for (GameObject* o : objects) o->m_scene = scene;
}

void Runtime::Reparent(GameObject* object, GameObject* newParent, int siblingIndex) {
    if (newParent == object->m_parent && siblingIndex < 0) return;
    for (GameObject* p = newParent; p; p = p->m_parent) {
        if (p == object) {
            Log::Error("Cannot parent '" + object->Name() + "' under itself or its own child");
            return;
        }
    }
    if (!object->m_scene && !object->m_parent) return;
    SceneData* scene = newParent ? newParent->m_scene : object->m_scene;
    std::unique_ptr<GameObject> owned = Detach(object);
    if (!owned) return;
    auto& list = newParent ? newParent->m_children : scene->roots;
    if (siblingIndex < 0 || siblingIndex > static_cast<int>(list.size())) siblingIndex = static_cast<int>(list.size());
    list.insert(list.begin() + siblingIndex, std::move(owned));
    object->m_parent = newParent;
    SetSceneRecursive(object, scene);
    if (newParent && newParent->m_loading) object->m_loading = true;
    if (!object->m_loading) SyncTree(object);
}

void Runtime::SetSiblingIndex(GameObject* object, int index) {
    auto& list = object->m_parent ? object->m_parent->m_children : object->m_scene->roots;
    auto it = std::find_if(list.begin(), list.end(), [object](auto& p) { return p.get() == object; });
    if (it == list.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    if (index < 0) index = 0;
    if (index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(owned));
}

// ---------------------------------------------------------------- destruction

void Runtime::Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    m_pendingDestroys.push_back({Ref<Object>(object), true, m_time.time + std::max(0.0f, delaySeconds)});
}

void Runtime::Destroy(Component* component, float delaySeconds) {
    if (!component || !component->IsAlive()) return;
    m_pendingDestroys.push_back({Ref<Object>(component), false, m_time.time + std::max(0.0f, delaySeconds)});
}

void Runtime::DestroyImmediate(GameObject* object) {
    if (object && object->IsAlive()) DestroyObjectNow(object);
}

void Runtime::DestroyImmediate(Component* component) {
    if (component && component->IsAlive()) DestroyComponentNow(component);
}

void Runtime::ProcessDeferredDestroys(bool all) {
    for (int round = 0; round < 64 && !m_pendingDestroys.empty(); ++round) {
        // Most frames have nothing due: answer without building lists.
        if (!all && std::none_of(m_pendingDestroys.begin(), m_pendingDestroys.end(),
                                 [this](const PendingDestroy& p) { return p.dueTime <= m_time.time + TIME_EPSILON; }))
            return;
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : m_pendingDestroys) {
            if (all || p.dueTime <= m_time.time + TIME_EPSILON) due.push_back(std::move(p));
            else later.push_back(std::move(p));
        }
        m_pendingDestroys = std::move(later);
        if (due.empty()) return;
        for (auto& p : due) {
            Object* target = p.target.Get();
            if (!target) continue;
            if (p.isObject) DestroyObjectNow(static_cast<GameObject*>(target));
            else DestroyComponentNow(static_cast<Component*>(target));
        }
    }
}

void Runtime::DestroyObjectNow(GameObject* object) {
    if (!object->IsAlive() || object->m_destroying) return;
    std::vector<GameObject*> objects;
    CollectTree(object, objects);
    for (GameObject* o : objects) o->m_destroying = true;
    std::vector<Ref<Component>> components;
    for (GameObject* o : objects)
        for (auto& c : o->m_components)
            if (!c->m_destroying) {
                c->m_destroying = true;
                components.emplace_back(c.get());
            }
    for (auto& r : components) {
        Component* c = r.Get();
        if (c && c->m_liveEnabled) {
            c->m_liveEnabled = false;
            Guarded("OnDisable", [c] { c->OnDisable(); });
        }
    }
    for (auto& r : components) {
        Component* c = r.Get();
        if (c && c->m_awoken) Guarded("OnDestroy", [c] { c->OnDestroy(); });
    }
    // Callbacks may have added children or components: take the tree again.
    objects.clear();
    CollectTree(object, objects);
    for (GameObject* o : objects) {
        for (auto& c : o->m_components) {
            StopRoutinesOf(c.get());
            c->m_destroying = true;
            c->m_destroyed = true;
            c->m_liveEnabled = false;
            c->MarkDestroyed();
        }
        o->m_activeInHierarchy = false;
        o->m_transform.MarkDestroyed();
        o->MarkDestroyed();
    }
    std::unique_ptr<GameObject> owned = Detach(object);
    for (GameObject* o : objects) o->m_scene = nullptr;
    if (owned) m_graveyard.push_back(std::move(owned));
}

void Runtime::DestroyComponentNow(Component* component) {
    if (component->m_destroyed || component->m_destroying) return;
    component->m_destroying = true;
    Ref<Component> self(component);
    if (component->m_liveEnabled) {
        component->m_liveEnabled = false;
        Guarded("OnDisable", [component] { component->OnDisable(); });
    }
    if (component->m_awoken) Guarded("OnDestroy", [component] { component->OnDestroy(); });
    if (!self) return;  // its object went with it
    StopRoutinesOf(component);
    component->m_destroyed = true;
    component->MarkDestroyed();
    auto& list = component->m_gameObject->m_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == component) {
            m_graveyard.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    }
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive() || object->m_destroying) return;
    if (object->m_parent) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + object->Name() + "'");
        return;
    }
    if (object->m_scene == m_persistent.get()) return;
    std::unique_ptr<GameObject> owned = Detach(object);
    if (!owned) return;
    m_persistent->roots.push_back(std::move(owned));
    SetSceneRecursive(object, m_persistent.get());
}

// ---------------------------------------------------------------- scenes

SceneData* Runtime::AddSceneData(const std::string& name) {
    auto s = std::make_unique<SceneData>();
    s->handle = m_nextSceneHandle++;
    s->name = name;
    SceneData* raw = s.get();
    m_scenes.push_back(std::move(s));
    return raw;
}

Scene Runtime::CreateScene(const std::string& name) { return Scene(AddSceneData(name)->handle); }

Scene Runtime::ActiveScene() const { return m_activeScene ? Scene(m_activeScene->handle) : Scene(); }

bool Runtime::SetActiveScene(Scene scene) {
    SceneData* s = FindScene(scene.Handle());
    if (!s || s->persistent) return false;
    m_activeScene = s;
    return true;
}

Scene Runtime::PersistentScene() const { return m_persistent ? Scene(m_persistent->handle) : Scene(); }

std::vector<Scene> Runtime::LoadedScenes() const {
    std::vector<Scene> out;
    for (auto& s : m_scenes) out.emplace_back(s->handle);
    if (m_persistent) out.emplace_back(m_persistent->handle);
    return out;
}

Scene Runtime::SceneByName(const std::string& name) const {
    for (auto& s : m_scenes)
        if (s->name == name) return Scene(s->handle);
    if (m_persistent && m_persistent->name == name) return Scene(m_persistent->handle);
    return Scene();
}

SceneData* Runtime::FindScene(int handle) const {
    if (handle == 0) return nullptr;
    for (auto& s : m_scenes)
        if (s->handle == handle) return s.get();
    if (m_persistent && m_persistent->handle == handle) return m_persistent.get();
    return nullptr;
}

void Runtime::UnloadSceneData(SceneData* scene) {
    while (!scene->roots.empty()) {
        size_t before = scene->roots.size();
        DestroyObjectNow(scene->roots.front().get());
        if (scene->roots.size() == before) {
            m_graveyard.push_back(std::move(scene->roots.front()));
            scene->roots.erase(scene->roots.begin());
        }
    }
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [scene](auto& s) { return s.get() == scene; });
    if (it == m_scenes.end()) return;
    std::unique_ptr<SceneData> owned = std::move(*it);
    m_scenes.erase(it);
    if (m_activeScene == scene) m_activeScene = m_scenes.empty() ? AddSceneData("Default") : m_scenes.front().get();
}

void Runtime::UnloadScene(Scene scene) {
    SceneData* s = FindScene(scene.Handle());
    if (!s || s->persistent) return;
    UnloadSceneData(s);
}

// ---------------------------------------------------------------- routines

RoutineHandle Runtime::StartRoutine(Component* host, Routine routine) {
    if (!routine) return {};
    Routine::Handle h = routine.Release();
    if (!host || !host->IsAlive() || host->m_destroying || !host->m_gameObject->m_activeInHierarchy) {
        Log::Error("Routine not started: its host '" + std::string(host ? host->Name() : "none") +
                   "' is inactive or destroyed");
        h.destroy();
        return {};
    }
    auto task = std::make_unique<Detail::RoutineTask>();
    task->id = m_nextRoutineId++;
    task->host = host;
    task->hostLife = host->Life();
    task->top = h;
    task->resumePoint = h;
    Detail::RoutineTask* raw = task.get();
    m_tasks.push_back(std::move(task));
    uint64_t id = raw->id;
    Resume(*raw);
    return RoutineHandle(id);
}

void Runtime::Resume(Detail::RoutineTask& task) {
    if (task.ended || task.stopRequested || !task.resumePoint) return;
    Detail::RoutineTask* previous = m_currentTask;
    m_currentTask = &task;
    task.running = true;
    task.wait = Detail::WaitSpec{};
    task.resumePoint.resume();
    task.running = false;
    m_currentTask = previous;
    if (task.top.done()) {
        if (auto e = task.top.promise().exception) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                Log::Exception(std::string("Routine: ") + ex.what());
            } catch (...) {
                Log::Exception("Routine: unknown exception");
            }
        }
        EndTask(task);
    } else if (task.stopRequested) {
        EndTask(task);
    } else if (task.wait.kind == Detail::WaitKind::None) {
        Log::Error("Routine awaited something the engine does not schedule; it was stopped");
        EndTask(task);
    }
}

void Runtime::EndTask(Detail::RoutineTask& task) {
    if (task.ended) return;
    if (task.running) {
        task.stopRequested = true;
        return;
    }
    task.ended = true;
    task.stopRequested = true;
    Routine::Handle top = std::exchange(task.top, {});
    task.resumePoint = {};
    task.hostLife.reset();
    task.host = nullptr;
    if (top) top.destroy();
}

void Runtime::StopRoutine(RoutineHandle handle) {
    if (!handle.IsValid()) return;
    for (auto& t : m_tasks)
        if (t->id == handle.Id()) EndTask(*t);
}

void Runtime::StopRoutinesOf(Component* host) {
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        Detail::RoutineTask& t = *m_tasks[i];
        if (t.host == host && !t.ended) EndTask(t);
    }
}

void Runtime::StopAllRoutines(Component* host) { StopRoutinesOf(host); }

bool Runtime::IsRoutineRunning(uint64_t id) const {
    for (auto& t : m_tasks)
        if (t->id == id) return !t->ended && !t->stopRequested;
    return false;
}

size_t Runtime::RunningRoutineCount() const {
    size_t n = 0;
    for (auto& t : m_tasks) n += (!t->ended && !t->stopRequested) ? 1 : 0;
    return n;
}

void Runtime::SuspendCurrent(std::coroutine_handle<> h, const Detail::WaitSpec& spec) {
    Detail::RoutineTask* task = m_currentTask;
    if (!task) {
        Log::Error("A routine awaited outside the engine's scheduler");
        return;
    }
    task->resumePoint = h;
    task->wait = spec;
    const int64_t frame = m_time.frameCount;
    task->resumeFrame = frame + 1;
    switch (spec.kind) {
        case Detail::WaitKind::EndOfFrame: task->resumeFrame = m_inEndOfFramePass ? frame + 1 : frame; break;
        case Detail::WaitKind::ScaledSeconds: task->target = m_time.time + spec.seconds; break;
        case Detail::WaitKind::RealSeconds:
            task->target = (RealNow() - m_time.realtimeStart) + spec.seconds;
            break;
        default: break;
    }
}

bool Runtime::WaitSatisfied(Detail::RoutineTask& task, bool endOfFrame) {
    (void)endOfFrame;
    switch (task.wait.kind) {
        case Detail::WaitKind::NextFrame:
        case Detail::WaitKind::EndOfFrame: return true;
        case Detail::WaitKind::ScaledSeconds: return m_time.time + TIME_EPSILON >= task.target;
        case Detail::WaitKind::RealSeconds:
            return (RealNow() - m_time.realtimeStart) + TIME_EPSILON >= task.target;
        case Detail::WaitKind::Until: return (*task.wait.predicate)();
        case Detail::WaitKind::While: return !(*task.wait.predicate)();
        case Detail::WaitKind::Custom: return !task.wait.custom->KeepWaiting();
        case Detail::WaitKind::Routine: return !IsRoutineRunning(task.wait.routineId);
        case Detail::WaitKind::None: return false;
    }
    return false;
}

void Runtime::RunRoutinePass(bool endOfFrame) {
    m_inEndOfFramePass = endOfFrame;
    for (size_t i = 0, n = m_tasks.size(); i < n; ++i) {
        Detail::RoutineTask& t = *m_tasks[i];
        if (t.ended || t.running || t.stopRequested) continue;
        if (!t.hostLife || !t.hostLife->alive) {
            EndTask(t);
            continue;
        }
        if ((t.wait.kind == Detail::WaitKind::EndOfFrame) != endOfFrame) continue;
        if (m_time.frameCount < t.resumeFrame) continue;
        bool ready = false;
        bool failed = false;
        try {
            ready = WaitSatisfied(t, endOfFrame);
        } catch (const std::exception& e) {
            Log::Exception(std::string("Routine wait condition: ") + e.what());
            failed = true;
        } catch (...) {
            Log::Exception("Routine wait condition: unknown exception");
            failed = true;
        }
        if (failed) {
            EndTask(t);
            continue;
        }
        if (ready && !t.ended && !t.stopRequested) Resume(t);
    }
    m_inEndOfFramePass = false;
}

// ---------------------------------------------------------------- routine glue

namespace Detail {
void Suspend(std::coroutine_handle<> h, const WaitSpec& spec) { Runtime::Instance().SuspendCurrent(h, spec); }
bool IsRoutineRunning(uint64_t id) { return Runtime::Instance().IsRoutineRunning(id); }
}  // namespace Detail

}  // namespace Engine
