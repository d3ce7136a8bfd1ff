/*
 * Holds the hierarchy of game objects and the ordered component lists that the frame walks.
 * Parents own their children, scenes own the roots and objects own their components, while the
 * walked lists are raw pointers. An attached component enters these lists, or waits in
 * m_newComponents during a walk, and SyncComponent then brings Awake, OnEnable and OnDisable in
 * line with its flags. StartUnstarted has to come before a component's first phase call, since
 * RunPhase skips what has not started. CompactLists must drop destroyed entries before their
 * memory is freed.
 */
#include "engine/detail/object_tree.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/detail/guarded.h"
#include "engine/detail/routine_scheduler.h"
#include "engine/detail/scene_registry.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world_changes.h"

namespace Engine::Detail {

ObjectTree::ObjectTree(SceneRegistry& scenes, RoutineScheduler& routines) : m_scenes(scenes), m_routines(routines) {}

// Ties in m_order fall back to the insertion number, so the order is total: order 0 number 5 comes
// before order 0 number 9, and both come after order -10.
bool ObjectTree::UpdateOrder(const Component* a, const Component* b) {
    return a->m_order < b->m_order || (a->m_order == b->m_order && a->m_sequence < b->m_sequence);
}

constexpr uint8_t ObjectTree::PhaseBit(int phase) {
    return phase == static_cast<int>(Phase::Fixed)    ? Component::CALLS_FIXED_UPDATE
           : phase == static_cast<int>(Phase::Update) ? Component::CALLS_UPDATE
                                                      : Component::CALLS_LATE_UPDATE;
}

bool ObjectTree::IsLive(const Component* c) { return c && !c->m_destroyed; }

// ---------------------------------------------------------------- component lists

namespace {
// Most components are added with the default order after every other one:
// then this is an append.
void InsertOrdered(std::vector<Component*>& list, Component* c, bool (*before)(const Component*, const Component*)) {
    // Adding order 0 to a list of orders 0, 0, 5 fails the append test against 5 and lands at
    // index 2, behind its equals.
    if (list.empty() || !before(c, list.back())) list.push_back(c);
    else list.insert(std::upper_bound(list.begin(), list.end(), c, before), c);
}
}  // namespace

void ObjectTree::InsertComponent(Component* c) {
    c->m_sequence = m_nextSequence++;
    // Asked once and stored: the lists are sorted by this value, and a key that changed later
    // would break the binary search.
    c->m_order = c->ExecutionOrder();
    // Inserting during a walk could reallocate or shift the array being walked. The sequence
    // number is already taken, so waiting does not cost the component its place.
    if (m_iterating > 0) {
        m_newComponents.push_back(c);
        return;
    }
    InsertOrdered(m_components, c, &UpdateOrder);
    // Each component enters every phase list at first; a phase drops it once its bit in
    // m_frameCallbacks is found cleared.
    for (auto& list : m_phases) InsertOrdered(list, c, &UpdateOrder);
    InsertOrdered(m_unstarted, c, &UpdateOrder);
}

void ObjectTree::MergePending() {
    auto pending = std::move(m_newComponents);
    m_newComponents.clear();
    for (Component* c : pending) {
        // It can be destroyed while it waits, and must not enter the lists after that.
        if (c->m_destroyed) continue;
        InsertOrdered(m_components, c, &UpdateOrder);
        for (auto& list : m_phases) InsertOrdered(list, c, &UpdateOrder);
        InsertOrdered(m_unstarted, c, &UpdateOrder);
    }
}

void ObjectTree::StartUnstarted() {
    MergeNew();
    if (m_unstarted.empty()) return;
    // Components added by a Start callback wait in m_newComponents and get their own Start in a
    // later call, not in this pass.
    ++m_iterating;
    bool anyStarted = false;
    for (size_t i = 0, n = m_unstarted.size(); i < n; ++i) {
        Component* c = m_unstarted[i];
        if (c->m_destroyed || !c->m_liveEnabled || c->m_started) continue;
        // Set before the call, so a Start that throws is not tried again on the next frame.
        c->m_started = true;
        anyStarted = true;
        Guarded("Start", [c] { c->Start(); });
    }
    --m_iterating;
    // Disabled ones wait here until they are enabled and start.
    if (anyStarted || m_compactDue)
        std::erase_if(m_unstarted, [](Component* c) { return c->m_started || c->m_destroyed; });
}

// The flags are read just before each call, so a component disabled or destroyed by an earlier
// callback of the same walk is skipped.
template <ObjectTree::Phase PHASE>
void ObjectTree::RunPhase() {
    constexpr int index = static_cast<int>(PHASE);
    constexpr uint8_t bit = PhaseBit(index);
    constexpr const char* what = PHASE == Phase::Fixed ? "FixedUpdate" : PHASE == Phase::Update ? "Update" : "LateUpdate";
    // Nothing inserts into or compacts a phase list while a walk is under way
    // (new components wait in m_newComponents): its items and size hold.
    const std::vector<Component*>& list = m_phases[index];
    Component* const* items = list.data();
    const size_t n = list.size();
    if (n == 0) return;
    ++m_iterating;
    bool prune = false;
    size_t i = 0;
    // An exception from one callback is logged and the walk goes on with the
    // next component; the try block is entered once per throw, not per call.
    while (i < n) {
        try {
            for (; i < n; ++i) {
                Component* c = items[i];
                // A destroyed component is never live-enabled.
                if (!c->m_liveEnabled || !c->m_started) continue;
                if constexpr (PHASE == Phase::Fixed) c->FixedUpdate();
                else if constexpr (PHASE == Phase::Update) c->Update();
                else c->LateUpdate();
                // Only noted here; erasing now would shift the items still to be visited, so
                // CompactLists does it later.
                prune |= !(c->m_frameCallbacks & bit);
            }
        } catch (const std::exception& e) {
            Log::Exception(std::string(what) + ": " + e.what());
            // The loop variable still points at the component that threw. It has to be stepped
            // over by hand, or the walk would call it again without end.
            prune |= !(items[i]->m_frameCallbacks & bit);
            ++i;
        } catch (...) {
            Log::Exception(std::string(what) + ": unknown exception");
            prune |= !(items[i]->m_frameCallbacks & bit);
            ++i;
        }
    }
    --m_iterating;
    if (prune) m_phasePruneDue[index] = true;
}

// The template body lives in this source file, so the three phases are instantiated here for
// callers in other units to link against.
template void ObjectTree::RunPhase<ObjectTree::Phase::Fixed>();
template void ObjectTree::RunPhase<ObjectTree::Phase::Update>();
template void ObjectTree::RunPhase<ObjectTree::Phase::Late>();

// Must not run during a walk, because it shifts list entries. A phase with only its prune flag set
// is filtered alone; destroyed components make all the lists be filtered.
void ObjectTree::CompactLists() {
    for (int i = 0; i < PHASES; ++i) {
        if (!m_compactDue && !m_phasePruneDue[i]) continue;
        m_phasePruneDue[i] = false;
        const uint8_t bit = PhaseBit(i);
        std::erase_if(m_phases[i], [bit](Component* c) { return c->m_destroyed || !(c->m_frameCallbacks & bit); });
    }
    if (!m_compactDue) return;
    m_compactDue = false;
    std::erase_if(m_components, [](Component* c) { return c->m_destroyed; });
    std::erase_if(m_unstarted, [](Component* c) { return c->m_destroyed; });
    std::erase_if(m_newComponents, [](Component* c) { return c->m_destroyed; });
}

// Forgets the pointers without destroying a component, since the game objects own them.
void ObjectTree::Clear() {
    m_components.clear();
    for (auto& list : m_phases) list.clear();
    m_unstarted.clear();
    m_newComponents.clear();
    m_iterating = 0;
    m_compactDue = false;
    for (bool& due : m_phasePruneDue) due = false;
}

// ---------------------------------------------------------------- activation

void ObjectTree::SyncComponent(Component* c) {
    if (c->m_destroyed || c->m_destroying) return;
    GameObject* go = c->m_gameObject;
    // Components of a loading object get no callbacks yet; ActivateLoaded clears the flag and
    // syncs them together.
    if (go->m_loading) return;
    Ref<Component> self(c);
    if (go->m_activeInHierarchy && !c->m_awoken) {
        // Set before the call, so that an Awake which toggles its own enabled state, and thus
        // comes back here, is not run twice.
        c->m_awoken = true;
        Guarded("Awake", [c] { c->Awake(); });
        // Awake may have destroyed its own component, in which case OnEnable must not follow.
        if (!self || c->m_destroying) return;
    }
    // Awake needs only an active object, OnEnable an enabled component too: one that starts out
    // disabled is awoken now and gets OnEnable when it is switched on.
    bool should = c->m_awoken && c->m_enabled && go->m_activeInHierarchy;
    if (should && !c->m_liveEnabled) {
        c->m_liveEnabled = true;
        Guarded("OnEnable", [c] { c->OnEnable(); });
    } else if (!should && c->m_liveEnabled) {
        c->m_liveEnabled = false;
        Guarded("OnDisable", [c] { c->OnDisable(); });
    }
    // Routines end when the object goes inactive; disabling just the component leaves them
    // running.
    if (self && !go->m_activeInHierarchy) m_routines.StopHostedBy(c);
}

// Appends the tree level by level, so parents always precede their children: A with children B and
// C, and D under B, gives A, B, C, D. It starts at the root just added, which lets a caller gather
// several trees in one vector. Indices are used because push_back may move the storage.
void ObjectTree::CollectTree(GameObject* root, std::vector<GameObject*>& out) const {
    out.push_back(root);
    for (size_t i = out.size() - 1; i < out.size(); ++i)
        for (auto& child : out[i]->m_children) out.push_back(child.get());
}

void ObjectTree::SyncTree(GameObject* root) {
    WorldChanges::Note();
    std::vector<GameObject*> objects;
    CollectTree(root, objects);
    // All activity flags are settled before the first callback, and parents come first, so each
    // object reads a parent value that is already up to date.
    for (GameObject* o : objects) {
        bool parentActive = o->m_parent ? o->m_parent->m_activeInHierarchy : true;
        o->m_activeInHierarchy = !o->m_loading && !o->m_destroying && o->m_activeSelf && parentActive && o->m_scene;
    }
    // Handles, because a callback may destroy components later in the list or add some to an
    // object, which would upset a direct walk.
    std::vector<Ref<Component>> components;
    for (GameObject* o : objects)
        for (auto& c : o->m_components) components.emplace_back(c.get());
    for (auto& r : components)
        if (Component* c = r.Get()) SyncComponent(c);
}

GameObject* ObjectTree::CreateObject(std::string name, Transform* parent) {
    return CreateObject(std::move(name), parent, nullptr, false);
}

// With a parent, the new object takes the parent's scene and `scene` is not used; without one, a
// null `scene` means the active scene.
GameObject* ObjectTree::CreateObject(std::string name, Transform* parent, SceneData* scene, bool loading) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    if (parent) {
        GameObject* p = parent->GetGameObject();
        // A child made under a loading parent counts as loading too, so its callbacks do not run
        // ahead of the rest of the tree.
        go->m_loading = loading || p->m_loading;
        go->m_parent = p;
        go->m_scene = p->m_scene;
        p->m_children.push_back(std::move(owned));
        go->m_activeInHierarchy = !go->m_loading && go->m_activeSelf && p->m_activeInHierarchy;
        if (!go->m_loading) NotifyChildrenChanged(p);
        return go;
    } else {
        SceneData* s = scene ? scene : m_scenes.Active();
        go->m_loading = loading;
        go->m_scene = s;
        s->roots.push_back(std::move(owned));
    }
    go->m_activeInHierarchy =
        !go->m_loading && go->m_activeSelf && (!go->m_parent || go->m_parent->m_activeInHierarchy);
    return go;
}

void ObjectTree::AttachComponent(GameObject* owner, std::unique_ptr<Component> component) {
    AttachComponent(owner, std::move(component), true);
}

void ObjectTree::AttachComponent(GameObject* owner, std::unique_ptr<Component> component, bool runCallbacks) {
    WorldChanges::Note();
    Component* c = component.get();
    // The links to the object are set before insertion and syncing, since both call into the
    // component, which may use them.
    c->m_gameObject = owner;
    c->m_transform = &owner->m_transform;
    owner->m_components.push_back(std::move(component));
    InsertComponent(c);
    // The owner is being torn down: the component never awakes, and DestroyObjectNow finds it when
    // it collects the tree a second time.
    if (owner->m_destroying) {
        c->m_destroying = true;
        return;
    }
    if (runCallbacks) SyncComponent(c);
}

void ObjectTree::ActivateLoaded(const std::vector<GameObject*>& roots) {
    WorldChanges::Note();
    std::vector<GameObject*> objects;
    for (GameObject* root : roots)
        if (root) CollectTree(root, objects);
    // Cleared on every object before any callback, as SyncComponent ignores components of loading
    // objects.
    for (GameObject* o : objects) o->m_loading = false;
    for (GameObject* o : objects) {
        bool parentActive = o->m_parent ? o->m_parent->m_activeInHierarchy : true;
        o->m_activeInHierarchy = o->m_activeSelf && parentActive && o->m_scene && !o->m_destroying;
    }
    std::vector<Component*> components;
    for (GameObject* o : objects)
        for (auto& c : o->m_components) components.push_back(c.get());
    // Execution order counts across all roots, and ties keep tree order: a parent at 0, its child
    // at -5 and another root at 0 sync as child, parent, other root. Each component gets Awake and
    // OnEnable before the next one's Awake.
    std::stable_sort(components.begin(), components.end(),
                     [](const Component* a, const Component* b) { return a->m_order < b->m_order; });
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (auto& r : refs)
        if (Component* c = r.Get()) SyncComponent(c);
}

void ObjectTree::SetObjectActive(GameObject* object, bool active) {
    if (object->m_activeSelf == active) return;
    object->m_activeSelf = active;
    // While loading, only the wish is recorded; ActivateLoaded works out the real activity from
    // it.
    if (object->m_loading) return;
    SyncTree(object);
}

void ObjectTree::SetComponentEnabled(Component* component, bool enabled) {
    WorldChanges::Note();
    if (component->m_enabled == enabled) return;
    component->m_enabled = enabled;
    SyncComponent(component);
}

const std::string& ObjectTree::NameOf(const GameObject* object) const { return object->m_name; }

Transform* ObjectTree::TransformOf(const GameObject* object) const {
    return const_cast<Transform*>(&object->m_transform);
}

// ---------------------------------------------------------------- tree

Transform* ObjectTree::ParentOf(const Transform* transform) const {
    GameObject* p = transform->m_gameObject->m_parent;
    return p ? &p->m_transform : nullptr;
}

int ObjectTree::ChildCount(const Transform* transform) const {
    return static_cast<int>(transform->m_gameObject->m_children.size());
}

Transform* ObjectTree::ChildAt(const Transform* transform, int index) const {
    auto& children = transform->m_gameObject->m_children;
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return &children[static_cast<size_t>(index)]->m_transform;
}

// Matches one name per level and backtracks: for "arm/hand" with two children named "arm", the
// second is searched if the first has no "hand". Dead children are passed over.
Transform* ObjectTree::FindDescendant(const Transform* transform, std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& child : transform->m_gameObject->m_children) {
        if (!child->IsAlive() || child->m_name != head) continue;
        if (slash == std::string_view::npos) return &child->m_transform;
        if (Transform* t = FindDescendant(&child->m_transform, path.substr(slash + 1))) return t;
    }
    return nullptr;
}

int ObjectTree::SiblingIndex(const Transform* transform) const {
    GameObject* go = transform->m_gameObject;
    // Without a parent or a scene the object is in no list, and there is no scene to read roots
    // from.
    if (!go->m_parent && !go->m_scene) return 0;
    auto& list = go->m_parent ? go->m_parent->m_children : go->m_scene->roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return static_cast<int>(i);
    return 0;
}

void ObjectTree::NotifyChildrenChanged(GameObject* parent) {
    if (!parent || parent->m_loading || parent->m_destroying || !parent->m_activeInHierarchy) return;
    // Handles: a callback may destroy a component or add one.
    std::vector<Ref<Component>> components;
    for (auto& c : parent->m_components)
        if (c->m_awoken && !c->m_destroying) components.emplace_back(c.get());
    for (auto& r : components)
        if (Component* c = r.Get()) Guarded("OnTransformChildrenChanged", [c] { c->OnTransformChildrenChanged(); });
}

// Hands ownership to the caller and leaves m_parent and m_scene as they were, so the caller must
// update them. Null means the object was not in its list.
std::unique_ptr<GameObject> ObjectTree::Detach(GameObject* object) {
    WorldChanges::Note();
    auto& list = object->m_parent ? object->m_parent->m_children : object->m_scene->roots;
    // From the back: the newest objects go most often, and a teardown takes
    // the last one first, so that neither shifts the whole list.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->get() == object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            // A reverse iterator's base lies one element further on, so the next one's base is the
            // element itself: for the last of three, index 2.
            list.erase(std::next(it).base());
            return owned;
        }
    }
    return nullptr;
}

void ObjectTree::SetSceneRecursive(GameObject* object, SceneData* scene) {
    WorldChanges::Note();
    std::vector<GameObject*> objects;
    CollectTree(object, objects);
    for (GameObject* o : objects) o->m_scene = scene;
}

void ObjectTree::Reparent(GameObject* object, GameObject* newParent, int siblingIndex) {
    // A negative index means "at the end" for a new parent, but "leave it" for the present one.
    // With an index of zero or more, the same parent gives a reorder.
    if (newParent == object->m_parent && siblingIndex < 0) return;
    // Climbs from the new parent to its root. Meeting the object on the way would make a cycle of
    // owners, cut off from every scene.
    for (GameObject* p = newParent; p; p = p->m_parent) {
        if (p == object) {
            Log::Error("Cannot parent '" + object->Name() + "' under itself or its own child");
            return;
        }
    }
    if (!object->m_scene && !object->m_parent) return;
    SceneData* scene = newParent ? newParent->m_scene : object->m_scene;
    GameObject* oldParent = object->m_parent;
    std::unique_ptr<GameObject> owned = Detach(object);
    if (!owned) return;
    // The object is already out, so the index counts the remaining siblings: moving the first of
    // three to index 2 puts it last, and index 3 is clamped to the same place.
    auto& list = newParent ? newParent->m_children : scene->roots;
    if (siblingIndex < 0 || siblingIndex > static_cast<int>(list.size())) siblingIndex = static_cast<int>(list.size());
    list.insert(list.begin() + siblingIndex, std::move(owned));
    object->m_parent = newParent;
    SetSceneRecursive(object, scene);
    if (newParent && newParent->m_loading) object->m_loading = true;
    // Activity is brought up to date before the parents are notified, so their callbacks see the
    // moved tree in its new state.
    if (!object->m_loading) SyncTree(object);
    // Both parents hear of a move between them; a reorder under one parent notifies it once, by
    // the line below.
    if (oldParent != newParent) NotifyChildrenChanged(oldParent);
    if (!object->m_loading) NotifyChildrenChanged(newParent);
}

void ObjectTree::SetSiblingIndex(GameObject* object, int index) {
    if (!object->m_parent && !object->m_scene) return;
    auto& list = object->m_parent ? object->m_parent->m_children : object->m_scene->roots;
    auto it = std::find_if(list.begin(), list.end(), [object](auto& p) { return p.get() == object; });
    if (it == list.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    // The index applies after removal and is clamped to the ends: among A, B, C, index 1 for A
    // gives B, A, C. No callback is run.
    if (index < 0) index = 0;
    if (index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(owned));
}

void ObjectTree::MoveToScene(GameObject* root, SceneData* scene) {
    // Only roots can move, because a child always shares the scene of its parent.
    if (root->m_parent || root->m_scene == scene) return;
    std::unique_ptr<GameObject> owned = Detach(root);
    if (!owned) return;
    scene->roots.push_back(std::move(owned));
    // After Detach, which still needs the old m_scene to find the list that holds the root.
    SetSceneRecursive(root, scene);
}

// ---------------------------------------------------------------- scenes

int ObjectTree::SceneOf(const GameObject* object) const { return object->m_scene ? object->m_scene->handle : 0; }

std::vector<int> ObjectTree::LoadedScenes() const {
    std::vector<int> out;
    for (Scene s : m_scenes.Loaded()) out.push_back(s.Handle());
    return out;
}

bool ObjectTree::IsSceneLoaded(int handle) const { return m_scenes.Find(handle) != nullptr; }

std::string ObjectTree::SceneName(int handle) const {
    SceneData* s = m_scenes.Find(handle);
    return s ? s->name : std::string();
}

bool ObjectTree::IsScenePersistent(int handle) const {
    SceneData* s = m_scenes.Find(handle);
    return s && s->persistent;
}

// Returns a separate list of pointers, so the caller can create or destroy roots while going
// through it. An unknown handle gives an empty list.
std::vector<GameObject*> ObjectTree::SceneRoots(int handle) const {
    std::vector<GameObject*> out;
    if (SceneData* s = m_scenes.Find(handle))
        for (auto& r : s->roots)
            if (r->IsAlive()) out.push_back(r.get());
    return out;
}

int ObjectTree::SceneRootCount(int handle) const {
    SceneData* s = m_scenes.Find(handle);
    return s ? static_cast<int>(s->roots.size()) : 0;
}

// ---------------------------------------------------------------- routines

RoutineHandle ObjectTree::StartRoutine(Component* host, Routine routine) {
    if (!routine) return {};
    // From here the coroutine belongs to this method: the refusal below has to destroy it, or its
    // frame would leak.
    Routine::Handle h = routine.Release();
    // A disabled component may still host a routine, as only its object's activity is tested; this
    // agrees with SyncComponent.
    if (!host || !host->IsAlive() || host->m_destroying || !host->m_gameObject->m_activeInHierarchy) {
        Log::Error("Routine not started: its host '" + std::string(host ? host->Name() : "none") +
                   "' is inactive or destroyed");
        h.destroy();
        return {};
    }
    return RoutineHandle(m_routines.Start(host, host->Life(), h));
}

void ObjectTree::StopRoutine(RoutineHandle handle) { m_routines.Stop(handle.Id()); }

void ObjectTree::StopAllRoutines(const Component* host) { m_routines.StopHostedBy(host); }

}  // namespace Engine::Detail
