#pragma once
// Random points inside colliders and boxes, from the engine's shared generator.

#include "engine/math.h"
#include "engine/physics/geometry.h"

namespace Engine {
class SphereCollider;
}

namespace SVCore::Utils {

class ColliderExtension {
public:
    // The collider's object position plus a random point inside the unit
    // sphere times radius * the object's local x scale (the collider's centre
    // offset is not used). The zero vector without a collider.
    static Engine::Vector3 RandomPointInSphere(const Engine::SphereCollider* col);
    // Each component drawn between the box's minimum and maximum.
    static Engine::Vector3 RandomPointInBounds(const Engine::Bounds& bounds);
    // A uniform random point inside (or on) the unit sphere.
    static Engine::Vector3 InsideUnitSphere();
};

}  // namespace SVCore::Utils
