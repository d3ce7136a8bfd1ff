#pragma once
// The physics world of the running engine, on Bullet. Created on first use
// and installed as the runtime's physics step; every Runtime::Reset
// destroys it, so the next use starts a fresh world.
//
// Each fixed step: colliders and bodies are brought in line with their
// Transforms (a moved static collider or trigger follows; a moved dynamic
// body is teleported; a kinematic body moves to its Transform or to its
// MovePosition target), the simulation advances, dynamic bodies write their
// pose and velocity back, and trigger contacts are reported.
// Cost: while nothing but the bodies' own write-back changed (see
// WorldChanges), a step touches only the bodies and the colliders moving
// with them; static colliders cost nothing until one moves (Bullet leaves
// their boxes alone), a body of one collider at its own pose collides with
// that collider's shape (no compound), and the trigger pass runs only while
// there are triggers or open trigger contacts. That pass tests a trigger
// moving with a body against every collider, any other trigger against the
// colliders moving with bodies, and allocates nothing of its own.
//
// Triggers: a pair of overlapping colliders of which at least one is a
// trigger and at least one moves with a rigid body (kinematic ones count)
// reports Enter on the first step it overlaps, Stay on every later step,
// and Exit on the first step it no longer does (also when one of them was
// disabled or deactivated). When one of them is destroyed, the other side
// receives Exit at once, from the destroyed collider's OnDestroy.
// Each side's object receives the other collider; so does the object of
// the rigid body a collider moves with, when that is another object.
// Colliders of the same rigid body never pair.
//
// Mass: a body's mass is shared among its colliders by volume; its inertia
// is each collider's own (a sphere's 2/5 m r², Bullet's for the others, the
// bounding box's for a concave mesh) moved to the body's origin.
//
// Queries see the Transforms as they are when the query is made (each query
// brings the world in line first: a walk over every collider after a change
// to the world, else over the bodies and the colliders moving with them);
// with SetAutoSyncTransforms(false) they see the poses of the last fixed step
// or of the last explicit SyncTransforms instead.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/physics/geometry.h"
#include "engine/physics/layers.h"
#include "engine/ref.h"
#include "engine/runtime.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Ref<Collider> collider;
    Collider* GetCollider() const { return collider.Get(); }
    Transform* GetTransform() const;
    Rigidbody* GetRigidbody() const;
};

// How far, and along which direction, the first collider must move to stop
// overlapping the second.
struct Penetration {
    Vector3 direction{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld final : public IPhysicsWorld {
public:
    static constexpr float DEFAULT_GRAVITY_Y = -9.81f;
    // Longest distance a query travels when given an unbounded one.
    static constexpr float MAX_QUERY_DISTANCE = 100000.0f;

    // The world of the running engine (created and installed on first use).
    static PhysicsWorld& Instance();
    // The world when one exists, else nullptr (never creates one).
    static PhysicsWorld* Current();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep(float dt) override;

    Vector3 Gravity() const { return m_gravity; }
    void SetGravity(const Vector3& gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal hit triggers (default true).
    bool QueriesHitTriggers() const { return m_queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_queriesHitTriggers = hit; }

    // Brings every collider and body in line with its Transform now.
    void SyncTransforms();
    bool AutoSyncTransforms() const { return m_autoSync; }
    void SetAutoSyncTransforms(bool autoSync) { m_autoSync = autoSync; }

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int32_t layerMask,
                                      QueryTriggerInteraction triggers);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                       QueryTriggerInteraction triggers);
    // A sphere swept along the ray; colliders that already overlap the sphere
    // at its start are not reported.
    std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance, int32_t layerMask,
                                         QueryTriggerInteraction triggers);
    // Colliders overlapping the sphere, in registration order.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int32_t layerMask,
                                         QueryTriggerInteraction triggers);
    // Penetration of two colliders placed at the given poses (their own
    // centre offsets and sizes apply); none when they do not overlap or one
    // of them cannot be tested (two non-convex meshes, a missing collider).
    std::optional<Penetration> ComputePenetration(Collider* a, const Vector3& positionA, const Quaternion& rotationA,
                                                  Collider* b, const Vector3& positionB, const Quaternion& rotationB);

    // Colliders and bodies announce themselves (from Awake and OnDestroy).
    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
    Vector3 m_gravity{0.0f, DEFAULT_GRAVITY_Y, 0.0f};
    bool m_queriesHitTriggers = true;
    bool m_autoSync = true;
    void SyncForQuery() {
        if (m_autoSync) SyncTransforms();
    }
};

// Static shorthands on the running world.
class Physics {
public:
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = INFINITE_DISTANCE,
                                             int32_t layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                                             int32_t layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = INFINITE_DISTANCE,
                                              int32_t layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The first hit on the segment from start to end.
    static std::optional<RaycastHit> Linecast(const Vector3& start, const Vector3& end,
                                              int32_t layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                float maxDistance = INFINITE_DISTANCE,
                                                int32_t layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                int32_t layerMask = LayerMask::ALL_LAYERS,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, int32_t layerMask = LayerMask::DEFAULT_RAYCAST_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::optional<Penetration> ComputePenetration(Collider* a, const Vector3& positionA,
                                                         const Quaternion& rotationA, Collider* b,
                                                         const Vector3& positionB, const Quaternion& rotationB);
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    static void SyncTransforms();
};

}  // namespace Engine
