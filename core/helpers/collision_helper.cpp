/*
 * Runs the cheap rejections first and the engine's penetration query last, and stops at the first
 * hit. Nearness is measured between transform positions, not collider surfaces, so `distance` has
 * to allow for the size of the colliders.
 */
#include "core/helpers/collision_helper.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/transform.h"

namespace SVCore::Utils {

using Engine::Collider;
using Engine::GameObject;

bool CollisionHelper::DoesIntersectWithOtherSpawnedObjects(const GameObject* target,
                                                           const std::vector<GameObject*>& objectsToCheck,
                                                           float distance) {
    Collider* own = target && target->IsAlive() ? target->GetComponent<Collider>() : nullptr;
    // A null or destroyed target also answers true, just like one without a collider.
    if (!own) return true;
    const Engine::Transform* t = target->GetTransform();
    const Engine::Vector3 position = t->Position();
    // Squared to spare a root per object: a distance of 3 gives 9, and an offset of (3, 0, 0) is
    // already skipped. The default squares to infinity, which rejects no finite offset.
    const float limit = distance * distance;
    for (GameObject* other : objectsToCheck) {
        if (!other || !other->IsAlive() || other == target) continue;
        const Engine::Transform* ot = other->GetTransform();
        Engine::Vector3 d = ot->Position() - position;
        if (glm::dot(d, d) >= limit) continue;
        Collider* col = other->GetComponent<Collider>();
        if (!col) continue;
        if (!col->IsConvex()) {
            Engine::Log::Info("Overlapping will happen. " + other->Name() + " needs a convex mesh collider");
            continue;
        }
        if (Engine::Physics::ComputePenetration(own, position, t->Rotation(), col, ot->Position(), ot->Rotation()))
            return true;
    }
    return false;
}

}  // namespace SVCore::Utils
