#pragma once
// Engine-internal: destruction of objects and components. Destroy requests
// wait in a queue until they are due (end of the frame, or later with a
// delay); requests made outside a frame are marked so that the next frame
// carries them out before its first callback. Destroyed objects read as
// gone at once through their handles; their memory goes to a graveyard that
// is freed where no engine walk still looks at it.

#include <memory>
#include <vector>

#include "engine/detail/internal_only.h"
#include "engine/ref.h"

namespace Engine {
class Component;
class GameObject;
}  // namespace Engine

namespace Engine::Detail {

class ObjectTree;
class RoutineScheduler;

class DestructionQueue {
public:
    // Both parts must outlive the queue (all three are parts of the runtime).
    DestructionQueue(ObjectTree& tree, RoutineScheduler& routines);
    DestructionQueue(const DestructionQueue&) = delete;
    DestructionQueue& operator=(const DestructionQueue&) = delete;

    // Queues a destruction due at scaled time `dueTime`.
    void Request(GameObject* object, double dueTime, bool outsideFrame);
    void Request(Component* component, double dueTime, bool outsideFrame);
    // Carries out the requests due at `now` (only those made outside a frame
    // with `outsideFrameOnly`); requests made by the callbacks run too.
    void ProcessDue(double now, bool outsideFrameOnly = false) {
        if (!m_pending.empty()) ProcessPending(now, outsideFrameOnly);
    }

    // OnDisable and OnDestroy of the tree's components, then the tree is
    // taken out of its scene and buried.
    void DestroyObjectNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    // Keeps a dead object until FreeGraveyard.
    void Bury(std::unique_ptr<GameObject> object);
    void FreeGraveyard() {
        if (!m_graveyard.empty()) FreeBuried();
    }
    void Clear();

private:
    void ProcessPending(double now, bool outsideFrameOnly);
    void FreeBuried();

    struct Pending {
        Ref<Object> target;
        bool isObject;
        double dueTime;
        bool outsideFrame;
    };

    ObjectTree& m_tree;
    RoutineScheduler& m_routines;
    std::vector<Pending> m_pending;
    std::vector<std::unique_ptr<Object>> m_graveyard;
};

}  // namespace Engine::Detail
