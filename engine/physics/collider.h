#pragma once
// Collider components: box, sphere, capsule and mesh (convex or not). A
// collider follows its Transform: its shape sits at the object's pose,
// moved by the centre offset (in local space) and sized by the object's
// world scale. A collider on an object that has a Rigidbody on itself or an
// ancestor moves with that body; one without is static (it still follows its
// Transform when code moves it). Triggers take part in no collision response;
// they report enter/stay/exit (see PhysicsWorld).

#include <cstdint>
#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/geometry.h"
#include "engine/physics/mesh.h"
#include "engine/world_changes.h"

class btCollisionShape;

namespace Engine {

class Rigidbody;
namespace Detail {
struct ColliderEntry;
}

// Owns a Bullet shape (deleted where Bullet's types are complete).
struct ShapeDeleter {
    void operator()(btCollisionShape* shape) const;
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeDeleter>;

class Collider : public Component {
public:
    Collider() = default;
    // Copies the settings (centre, trigger flag); a copy builds its own shape.
    Collider(const Collider& other) : Component(other), m_center(other.m_center), m_isTrigger(other.m_isTrigger) {}
    ~Collider() override;

    Vector3 Center() const { return m_center; }
    void SetCenter(const Vector3& center) {
        m_center = center;
        WorldChanges::Note();
    }
    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger) {
        m_isTrigger = trigger;
        WorldChanges::Note();
    }
    // False for a mesh collider over a non-convex mesh: such a collider can
    // be hit by queries but cannot be tested for penetration.
    virtual bool IsConvex() const { return true; }

    // World-space box around the collider at its Transform's current pose;
    // an empty box at the origin when the collider is not active and enabled.
    Bounds GetBounds() const;
    // The rigid body this collider moves with: the nearest active one on its
    // own object or an ancestor; nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;

    // Used by the physics world.
    struct Placement {
        Vector3 position{0.0f};  // of the shape: the scaled centre offset included
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f};  // absolute world scale
    };
    // Where the shape is now, from one walk up the Transform tree.
    Placement ComputePlacement() const;
    // World pose of the shape (position includes the scaled centre offset).
    void ShapePose(Vector3& position, Quaternion& rotation) const;
    // True when the size or the given world scale differs from the built shape's.
    bool ShapeOutdated(const Vector3& scale) const;
    bool ShapeOutdated() const { return ShapeOutdated(ComputePlacement().scale); }
    // The shape for the current size and the given scale (rebuilt when outdated).
    btCollisionShape* Shape(const Vector3& scale);
    btCollisionShape* Shape() { return Shape(ComputePlacement().scale); }

protected:
    void Awake() override;
    void OnDestroy() override;
    // A new shape for the given (absolute) world scale, in the collider's
    // own space (centre offset not applied). Its user pointer is set by the base.
    virtual ShapePtr BuildShape(const Vector3& scale) const = 0;
    // Called by setters of subclasses whose dimensions change the shape.
    void MarkShapeDirty() {
        m_dirty = true;
        WorldChanges::Note();
    }
    void ReleaseShape();

private:
    friend class PhysicsWorld;
    Vector3 m_center{0.0f};
    bool m_isTrigger = false;
    mutable bool m_dirty = true;
    Vector3 m_builtScale{1.0f};
    ShapePtr m_shape;
    Detail::ColliderEntry* m_entry = nullptr;
};

class BoxCollider : public Collider {
public:
    Vector3 Size() const { return m_size; }
    void SetSize(const Vector3& size) {
        m_size = size;
        MarkShapeDirty();
    }

protected:
    ShapePtr BuildShape(const Vector3& scale) const override;

private:
    Vector3 m_size{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return m_radius; }
    void SetRadius(float radius) {
        m_radius = radius;
        MarkShapeDirty();
    }

protected:
    // Non-uniform scale: the largest axis scales the radius.
    ShapePtr BuildShape(const Vector3& scale) const override;

private:
    float m_radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    float Radius() const { return m_radius; }
    void SetRadius(float radius) {
        m_radius = radius;
        MarkShapeDirty();
    }
    // Total height, end caps included (at least twice the radius).
    float Height() const { return m_height; }
    void SetHeight(float height) {
        m_height = height;
        MarkShapeDirty();
    }
    Axis Direction() const { return m_direction; }
    void SetDirection(Axis axis) {
        m_direction = axis;
        MarkShapeDirty();
    }

protected:
    ShapePtr BuildShape(const Vector3& scale) const override;

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    Axis m_direction = Axis::Y;
};

class MeshCollider : public Collider {
public:
    std::shared_ptr<const Mesh> SharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
        m_mesh = std::move(mesh);
        MarkShapeDirty();
    }
    bool Convex() const { return m_convex; }
    // Convex: the hull of the vertices. Otherwise the triangles themselves
    // (never moved by a rigid body; such a collider stays static).
    void SetConvex(bool convex) {
        m_convex = convex;
        MarkShapeDirty();
    }
    bool IsConvex() const override { return m_convex; }

protected:
    ShapePtr BuildShape(const Vector3& scale) const override;

private:
    std::shared_ptr<const Mesh> m_mesh;
    bool m_convex = false;
};

}  // namespace Engine
