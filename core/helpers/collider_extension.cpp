/*
 * Draws random points for spheres and boxes. The sphere case scales and shifts a point from
 * InsideUnitSphere, while the box case draws each axis independently.
 */
#include "core/helpers/collider_extension.h"

#include "engine/physics/collider.h"
#include "engine/random.h"
#include "engine/transform.h"

namespace SVCore::Utils {

using Engine::Random;
using Engine::Vector3;

Vector3 ColliderExtension::InsideUnitSphere() {
    // Rejection sampling keeps the points uniform over the ball.
    for (;;) {
        Vector3 p(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
        // Corners of the cube are redrawn: (0.9, 0.9, 0) has squared length 1.62 and is rejected.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 ColliderExtension::RandomPointInSphere(const Engine::SphereCollider* col) {
    if (!col || !col->IsAlive()) return Vector3(0.0f);
    const Engine::Transform* t = col->GetTransform();
    // Radius 2 with x scale 3 reaches up to 6 units from the object's position.
    return t->Position() + InsideUnitSphere() * (col->Radius() * t->LocalScale().x);
}

Vector3 ColliderExtension::RandomPointInBounds(const Engine::Bounds& bounds) {
    Vector3 lo = bounds.Min();
    Vector3 hi = bounds.Max();
    // Separate statements fix the draw order as x, y, z; constructor arguments would leave it
    // unspecified.
    float x = Random::Range(lo.x, hi.x);
    float y = Random::Range(lo.y, hi.y);
    float z = Random::Range(lo.z, hi.z);
    return Vector3(x, y, z);
}

}  // namespace SVCore::Utils
