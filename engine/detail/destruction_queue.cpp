/*
 * Carries out queued destroy requests once they are due, in rounds, so that requests made by
 * callbacks are served as well. A target first gets OnDisable and OnDestroy while its handles
 * still resolve; then its routines stop, it is marked destroyed and its ownership moves to the
 * graveyard. The memory stays valid there until FreeGraveyard, because the tree's lists hold raw
 * pointers that must be compacted away first.
 */
#include "engine/detail/destruction_queue.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/detail/guarded.h"
#include "engine/detail/object_tree.h"
#include "engine/detail/routine_scheduler.h"
#include "engine/game_object.h"

namespace Engine::Detail {

namespace {
// Absorbs rounding in summed frame times: a request due at 2.0 already runs when now is 1.9999995.
constexpr double TIME_EPSILON = 1e-6;
}

DestructionQueue::DestructionQueue(ObjectTree& tree, RoutineScheduler& routines) : m_tree(tree), m_routines(routines) {}

void DestructionQueue::Request(GameObject* object, double dueTime, bool outsideFrame) {
    m_pending.push_back({Ref<Object>(object), true, dueTime, outsideFrame});
}

void DestructionQueue::Request(Component* component, double dueTime, bool outsideFrame) {
    m_pending.push_back({Ref<Object>(component), false, dueTime, outsideFrame});
}

void DestructionQueue::ProcessPending(double now, bool outsideFrameOnly) {
    auto isDue = [&](const Pending& p) {
        return p.dueTime <= now + TIME_EPSILON && (!outsideFrameOnly || p.outsideFrame);
    };
    // The limit keeps callbacks that go on requesting destructions from holding the frame for
    // ever; what is left after 64 rounds stays queued for the next call.
    for (int round = 0; round < 64 && !m_pending.empty(); ++round) {
        // Most frames have nothing due: answer without building lists.
        if (std::none_of(m_pending.begin(), m_pending.end(), isDue)) return;
        std::vector<Pending> due;
        std::vector<Pending> later;
        for (auto& p : m_pending) {
            if (isDue(p)) due.push_back(std::move(p));
            else later.push_back(std::move(p));
        }
        // Put back before any callback runs, so that new requests join m_pending for the next
        // round and not a list being walked.
        m_pending = std::move(later);
        for (auto& p : due) {
            Object* target = p.target.Get();
            // The target may have gone earlier in this round, with its parent or through a second
            // request for it.
            if (!target) continue;
            if (p.isObject) DestroyObjectNow(static_cast<GameObject*>(target));
            else DestroyComponentNow(static_cast<Component*>(target));
        }
    }
}

void DestructionQueue::DestroyObjectNow(GameObject* object) {
    if (!object->IsAlive() || object->m_destroying) return;
    std::vector<GameObject*> objects;
    m_tree.CollectTree(object, objects);
    // The whole tree is flagged before the first callback: a nested destroy of any of these
    // objects returns at once, and a component attached to one is never awoken.
    for (GameObject* o : objects) o->m_destroying = true;
    std::vector<Ref<Component>> components;
    for (GameObject* o : objects)
        for (auto& c : o->m_components)
            if (!c->m_destroying) {
                c->m_destroying = true;
                components.emplace_back(c.get());
            }
    // Every OnDisable comes before the first OnDestroy, so no component is torn down while a
    // sibling is still enabled.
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
    m_tree.CollectTree(object, objects);
    for (GameObject* o : objects) {
        for (auto& c : o->m_components) {
            m_routines.StopHostedBy(c.get());
            c->m_destroying = true;
            c->m_destroyed = true;
            c->m_liveEnabled = false;
            c->MarkDestroyed();
        }
        o->m_activeInHierarchy = false;
        o->m_transform.MarkDestroyed();
        o->MarkDestroyed();
    }
    GameObject* parent = object->m_parent;
    std::unique_ptr<GameObject> owned = m_tree.Detach(object);
    // Only after Detach, which finds the list of a root object through its m_scene.
    for (GameObject* o : objects) o->m_scene = nullptr;
    const bool detached = owned != nullptr;
    if (owned) m_graveyard.push_back(std::move(owned));
    m_tree.NoteDestroyed();
    if (detached) m_tree.NotifyChildrenChanged(parent);
}

void DestructionQueue::DestroyComponentNow(Component* component) {
    if (component->m_destroyed || component->m_destroying) return;
    component->m_destroying = true;
    Ref<Component> self(component);
    if (component->m_liveEnabled) {
        component->m_liveEnabled = false;
        Guarded("OnDisable", [component] { component->OnDisable(); });
    }
    if (component->m_awoken) Guarded("OnDestroy", [component] { component->OnDestroy(); });
    if (!self) return;  // its object went with it
    m_routines.StopHostedBy(component);
    component->m_destroyed = true;
    component->MarkDestroyed();
    m_tree.NoteDestroyed();
    auto& list = component->m_gameObject->m_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == component) {
            m_graveyard.push_back(std::move(*it));
            list.erase(it);
            break;
        }
    }
}

void DestructionQueue::Bury(std::unique_ptr<GameObject> object) {
    if (object) m_graveyard.push_back(std::move(object));
}

void DestructionQueue::FreeBuried() {
    // Nothing of the engine points into these any more (lists were compacted).
    auto dead = std::move(m_graveyard);
    // The dead are freed from a local list, so anything buried meanwhile goes into the emptied
    // member.
    m_graveyard.clear();
    dead.clear();
}

void DestructionQueue::Clear() {
    m_pending.clear();
    FreeGraveyard();
}

}  // namespace Engine::Detail
