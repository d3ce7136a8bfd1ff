#pragma once
// Overlap test of a freshly placed object against others, with the engine's
// penetration test of their colliders at their current poses.

#include <limits>
#include <vector>


namespace Engine {
class GameObject;
}

namespace SVCore::Utils {

class CollisionHelper {
public:
    // True when the target has no collider, or when its collider penetrates
    // the collider of an object of the list nearer than `distance` (null
    // objects, the target itself and objects without a collider are skipped;
    // an object with a non-convex mesh collider is skipped with a log line).
    // Pointers in the list must be live or null.
    static bool DoesIntersectWithOtherSpawnedObjects(const Engine::GameObject* target,
                                                     const std::vector<Engine::GameObject*>& objectsToCheck,
                                                     float distance = std::numeric_limits<float>::max());
};

}  // namespace SVCore::Utils
