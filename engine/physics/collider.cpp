/*
 * Turns collider settings and the Transform chain into Bullet shapes and world poses. Awake
 * registers the collider with the physics world, whose sync asks for a placement and then for a
 * shape at that placement's scale. The shape is cached until a dimension or the scale changes.
 * Scale is baked into the shape while the centre offset goes into the pose, so moving the centre
 * does not by itself rebuild the shape. OnDestroy and the destructor both unregister, and the
 * later of the two finds nothing left to do.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/game_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"

namespace Engine {

namespace {

constexpr float MIN_EXTENT = 1e-4f;
// Boxes and hulls get a thin collision margin: Bullet rounds their edges by
// the margin, and the default one would visibly shave turned corners.
constexpr float THIN_MARGIN = 0.001f;

// Compares axis by axis with a small tolerance, so that rounding noise in the scale product does
// not force a rebuild.
bool SameScale(const Vector3& a, const Vector3& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vector3(1e-6f)));
}

// A triangle-mesh shape that owns the triangles it reads.
struct TriangleStore {
    std::unique_ptr<btTriangleMesh> triangles;
};
// The store is the first base because bases are constructed in order and destroyed in reverse: the
// triangles exist before Bullet builds its tree over them, and they outlive the shape that reads
// them.
struct OwningTriangleMeshShape : TriangleStore, btBvhTriangleMeshShape {
    explicit OwningTriangleMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : TriangleStore{std::move(mesh)}, btBvhTriangleMeshShape(triangles.get(), true) {}
};

}  // namespace

// ---------------------------------------------------------------- Collider

void ShapeDeleter::operator()(btCollisionShape* shape) const { delete shape; }

Collider::~Collider() {
    // Asks for Current and not Instance, so a collider destroyed after the world is gone does not
    // bring up a new one.
    if (m_entry)
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(this);
}

void Collider::Awake() { PhysicsWorld::Instance().Register(this); }

void Collider::OnDestroy() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(this);
}

void Collider::ReleaseShape() { m_shape.reset(); }

Rigidbody* Collider::AttachedRigidbody() const {
    GameObject* go = GetGameObject();
    if (!go) return nullptr;
    Rigidbody* rb = go->GetComponentInParent<Rigidbody>();
    return rb && rb->GetGameObject()->ActiveInHierarchy() ? rb : nullptr;
}

Collider::Placement Collider::ComputePlacement() const {
    // Same arithmetic as the Transform's matrices, one level at a time.
    Placement p;
    p.position = m_center;
    // The point climbs from local to world space. With centre x = 1, a local scale of 2 and a
    // local position of 5 give 7; a parent at the origin with scale 3 then gives 21, and the scale
    // product is 6.
    for (const Transform* t = GetTransform(); t; t = t->Parent()) {
        p.position = t->LocalPosition() + t->LocalRotation() * (t->LocalScale() * p.position);
        p.rotation = t->LocalRotation() * p.rotation;
        p.scale *= t->LocalScale();
    }
    p.rotation = glm::normalize(p.rotation);
    // A mirroring (negative) scale has already acted on the position above; the shape needs
    // magnitudes.
    p.scale = glm::abs(p.scale);
    return p;
}

void Collider::ShapePose(Vector3& position, Quaternion& rotation) const {
    Placement p = ComputePlacement();
    position = p.position;
    rotation = p.rotation;
}

bool Collider::ShapeOutdated(const Vector3& scale) const {
    return m_dirty || !m_shape || !SameScale(scale, m_builtScale);
}

btCollisionShape* Collider::Shape(const Vector3& scale) {
    if (ShapeOutdated(scale)) {
        m_builtScale = scale;
        // This frees the previous shape, so a Bullet object still using it must be detached first;
        // the world's sync does that before it calls here.
        m_shape = BuildShape(m_builtScale);
        m_shape->setUserPointer(this);
        m_dirty = false;
    }
    return m_shape.get();
}

Bounds Collider::GetBounds() const {
    if (!IsActiveAndEnabled()) return Bounds{};
    Placement p = ComputePlacement();
    ShapePtr temporary;
    const btCollisionShape* shape = m_shape.get();
    if (ShapeOutdated(p.scale)) {
        // Built for this call alone: the cached shape may be in use by the physics world and must
        // not be replaced from a const getter.
        temporary = BuildShape(p.scale);
        shape = temporary.get();
    }
    btVector3 lo, hi;
    shape->getAabb(Detail::ToBullet(p.position, p.rotation), lo, hi);
    if (lo.x() > hi.x()) return Bounds(p.position, Vector3(0.0f));  // an empty shape
    return Bounds::FromMinMax(Detail::FromBullet(lo), Detail::FromBullet(hi));
}

// ---------------------------------------------------------------- shapes

ShapePtr BoxCollider::BuildShape(const Vector3& scale) const {
    // Bullet takes half extents: a size of 2 at scale 3 gives 3. The floor keeps a flat or zero
    // size from collapsing the box.
    Vector3 half = glm::max(glm::abs(m_size * scale) * 0.5f, Vector3(MIN_EXTENT));
    auto* box = new btBoxShape(Detail::ToBullet(half));
    // The margin must not exceed the smallest half extent, so a half extent of 0.0001 brings it
    // down from 0.001 to 0.0001.
    box->setMargin(std::min(THIN_MARGIN, std::min({half.x, half.y, half.z})));
    return ShapePtr(box);
}

ShapePtr SphereCollider::BuildShape(const Vector3& scale) const {
    float s = std::max({scale.x, scale.y, scale.z});
    return ShapePtr(new btSphereShape(std::max(std::abs(m_radius) * s, MIN_EXTENT)));
}

ShapePtr CapsuleCollider::BuildShape(const Vector3& scale) const {
    int axis = static_cast<int>(m_direction);
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, scale[i]);
    float radius = std::max(std::abs(m_radius) * across, MIN_EXTENT);
    float height = std::abs(m_height) * scale[axis];
    // Bullet wants the distance between the cap centres: height 2 with radius 0.5 gives 1. A
    // height below twice the radius gives 0, which leaves a sphere.
    float cylinder = std::max(height - 2.0f * radius, 0.0f);
    switch (m_direction) {
        case Axis::X: return ShapePtr(new btCapsuleShapeX(radius, cylinder));
        case Axis::Z: return ShapePtr(new btCapsuleShapeZ(radius, cylinder));
        case Axis::Y: break;
    }
    return ShapePtr(new btCapsuleShape(radius, cylinder));
}

ShapePtr MeshCollider::BuildShape(const Vector3& scale) const {
    if (!m_mesh || m_mesh->vertices.empty()) return ShapePtr(new btEmptyShape());
    if (m_convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box until the points are all in.
        for (const Vector3& v : m_mesh->vertices) hull->addPoint(Detail::ToBullet(v * scale), false);
        hull->setMargin(THIN_MARGIN);
        // Comes after setMargin because the cached box includes the margin.
        hull->recalcLocalAabb();
        return ShapePtr(hull.release());
    }
    auto triangles = std::make_unique<btTriangleMesh>();
    const auto& idx = m_mesh->triangles;
    const auto n = static_cast<int32_t>(m_mesh->vertices.size());
    // One or two indices left over at the end of the list are ignored.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] < 0 || idx[i] >= n || idx[i + 1] < 0 || idx[i + 1] >= n || idx[i + 2] < 0 || idx[i + 2] >= n)
            continue;  // a damaged index list loses that triangle only
        triangles->addTriangle(Detail::ToBullet(m_mesh->vertices[static_cast<size_t>(idx[i])] * scale),
                               Detail::ToBullet(m_mesh->vertices[static_cast<size_t>(idx[i + 1])] * scale),
                               Detail::ToBullet(m_mesh->vertices[static_cast<size_t>(idx[i + 2])] * scale));
    }
    if (triangles->getNumTriangles() == 0) return ShapePtr(new btEmptyShape());
    return ShapePtr(new OwningTriangleMeshShape(std::move(triangles)));
}

}  // namespace Engine
