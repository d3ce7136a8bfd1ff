#pragma once
// Engine-internal: the object tree of the running engine. Creates objects
// (as roots of a scene or children of another object), attaches components,
// activates and deactivates them with their creation, enable and disable
// callbacks, re-parents and orders siblings, and keeps every component in
// update order (execution order, then creation order).
//
// Component lists may be walked while callbacks add components: those wait
// in a side list until the walk ends (MergeNew).
//
// Cost: a frame's work follows what has callbacks and what changed. Each
// frame phase walks its own list, which keeps only the components that
// override its callback (a base callback that runs once takes its component
// off); Start walks only components not started yet; the lists are compacted
// only after a destruction.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/detail/internal_only.h"
#include "engine/detail/object_host.h"

namespace Engine::Detail {

class RoutineScheduler;
class SceneRegistry;
struct SceneData;

class ObjectTree final : public IObjectHost {
public:
    // Both parts must outlive the tree (all three are parts of the runtime).
    ObjectTree(SceneRegistry& scenes, RoutineScheduler& routines);
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;

    // IObjectHost.
    GameObject* CreateObject(std::string name, Transform* parent) override;
    void AttachComponent(GameObject* owner, std::unique_ptr<Component> component) override;
    void SetObjectActive(GameObject* object, bool active) override;
    void SetComponentEnabled(Component* component, bool enabled) override;
    const std::string& NameOf(const GameObject* object) const override;
    Transform* TransformOf(const GameObject* object) const override;
    Transform* ParentOf(const Transform* transform) const override;
    int ChildCount(const Transform* transform) const override;
    Transform* ChildAt(const Transform* transform, int index) const override;
    Transform* FindDescendant(const Transform* transform, std::string_view path) const override;
    int SiblingIndex(const Transform* transform) const override;
    void Reparent(GameObject* object, GameObject* newParent, int siblingIndex) override;
    void SetSiblingIndex(GameObject* object, int index) override;
    int SceneOf(const GameObject* object) const override;
    std::vector<int> LoadedScenes() const override;
    bool IsSceneLoaded(int handle) const override;
    std::string SceneName(int handle) const override;
    bool IsScenePersistent(int handle) const override;
    std::vector<GameObject*> SceneRoots(int handle) const override;
    int SceneRootCount(int handle) const override;
    RoutineHandle StartRoutine(Component* host, Routine routine) override;
    void StopRoutine(RoutineHandle handle) override;
    void StopAllRoutines(const Component* host) override;

    // Building. With `loading` the object (and what is built under it) gets
    // no callbacks until ActivateLoaded; a null scene means the active one.
    GameObject* CreateObject(std::string name, Transform* parent, SceneData* scene, bool loading);
    void AttachComponent(GameObject* owner, std::unique_ptr<Component> component, bool runCallbacks);
    // Finishes objects built with loading = true: Awake/OnEnable in execution order.
    void ActivateLoaded(const std::vector<GameObject*>& roots);
    // Moves a root object (with its tree) to the end of another scene's roots.
    void MoveToScene(GameObject* root, SceneData* scene);

    // Takes the object out of its parent's or scene's list.
    std::unique_ptr<GameObject> Detach(GameObject* object);
    // OnTransformChildrenChanged on the parent's awake components (none: nothing).
    void NotifyChildrenChanged(GameObject* parent);
    // The object and all objects under it, breadth first.
    void CollectTree(GameObject* root, std::vector<GameObject*>& out) const;

    // Every live component in update order (callback answers false to stop).
    template <class F>
    void ForEachComponent(F&& f) const {
        for (Component* c : m_components)
            if (IsLive(c))
                if (!f(c)) return;
        for (Component* c : m_newComponents)
            if (IsLive(c))
                if (!f(c)) return;
    }
    // The steps below answer at once (inline) when they have nothing to do.
    // Start of every enabled component that has not started yet.
    void StartNewComponents() {
        if (!m_newComponents.empty() || !m_unstarted.empty()) StartUnstarted();
    }
    // The frame phases, in update order, on started, enabled components.
    void RunFixedUpdate() {
        if (!m_phases[static_cast<int>(Phase::Fixed)].empty()) RunPhase<Phase::Fixed>();
    }
    void RunUpdate() {
        if (!m_phases[static_cast<int>(Phase::Update)].empty()) RunPhase<Phase::Update>();
    }
    void RunLateUpdate() {
        if (!m_phases[static_cast<int>(Phase::Late)].empty()) RunPhase<Phase::Late>();
    }
    void MergeNew() {
        if (!m_newComponents.empty() && m_iterating == 0) MergePending();
    }
    // A component or object was destroyed: the lists need compacting.
    void NoteDestroyed() { m_compactDue = true; }
    // Drops destroyed components (and those without a phase's callback) from
    // the lists, when something asked for it; outside walks only.
    void Compact() {
        if (m_iterating == 0 && (m_compactDue || m_phasePruneDue[0] || m_phasePruneDue[1] || m_phasePruneDue[2]))
            CompactLists();
    }
    void Clear();

private:
    enum class Phase { Fixed, Update, Late };
    static constexpr int PHASES = 3;

    // The bit of Component::m_frameCallbacks that a phase's callback clears.
    static constexpr uint8_t PhaseBit(int phase);
    template <Phase PHASE>
    void RunPhase();
    void StartUnstarted();
    void MergePending();
    void CompactLists();
    static bool IsLive(const Component* c);
    static bool UpdateOrder(const Component* a, const Component* b);
    void InsertComponent(Component* c);
    void SyncComponent(Component* c);
    void SyncTree(GameObject* root);
    void SetSceneRecursive(GameObject* object, SceneData* scene);

    SceneRegistry& m_scenes;
    RoutineScheduler& m_routines;
    std::vector<Component*> m_components;     // all, sorted by (order, sequence)
    std::vector<Component*> m_phases[PHASES];  // those that may override the phase's callback, same order
    std::vector<Component*> m_unstarted;       // not started yet, same order
    std::vector<Component*> m_newComponents;   // added while a walk is under way
    uint64_t m_nextSequence = 1;
    int m_iterating = 0;
    bool m_compactDue = false;
    bool m_phasePruneDue[PHASES] = {};
};

}  // namespace Engine::Detail
