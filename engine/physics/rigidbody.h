#pragma once
// A rigid body moved by the physics world. Its solid colliders (on its own
// object and on descendants without a rigid body of their own) make up its
// shape. A dynamic body falls under gravity, keeps its velocity and takes
// forces; its Transform follows it after every fixed step. A kinematic body
// is moved by code (Transform or MovePosition/MoveRotation) and pushes
// dynamic bodies without being pushed. Setting the Transform of a dynamic
// body teleports it.

#include <cstdint>
#include <optional>

#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

namespace Detail {
struct BodyEntry;
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags: positions and rotations that the simulation leaves alone.
enum RigidbodyConstraints : uint32_t {
    CONSTRAINTS_NONE = 0,
    FREEZE_POSITION_X = 1u << 1,
    FREEZE_POSITION_Y = 1u << 2,
    FREEZE_POSITION_Z = 1u << 3,
    FREEZE_ROTATION_X = 1u << 4,
    FREEZE_ROTATION_Y = 1u << 5,
    FREEZE_ROTATION_Z = 1u << 6,
    FREEZE_POSITION = FREEZE_POSITION_X | FREEZE_POSITION_Y | FREEZE_POSITION_Z,
    FREEZE_ROTATION = FREEZE_ROTATION_X | FREEZE_ROTATION_Y | FREEZE_ROTATION_Z,
    FREEZE_ALL = FREEZE_POSITION | FREEZE_ROTATION,
};

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    // Copies the settings and velocities; pending forces and moves stay behind.
    Rigidbody(const Rigidbody& other)
        : Component(other),
          m_mass(other.m_mass),
          m_kinematic(other.m_kinematic),
          m_useGravity(other.m_useGravity),
          m_drag(other.m_drag),
          m_angularDrag(other.m_angularDrag),
          m_constraints(other.m_constraints),
          m_velocity(other.m_velocity),
          m_angularVelocity(other.m_angularVelocity) {}
    ~Rigidbody() override;

    float Mass() const { return m_mass; }
    void SetMass(float mass);
    bool IsKinematic() const { return m_kinematic; }
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    float Drag() const { return m_drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float drag);
    uint32_t Constraints() const { return m_constraints; }
    void SetConstraints(uint32_t constraints);
    bool FreezeRotation() const { return (m_constraints & FREEZE_ROTATION) == FREEZE_ROTATION; }
    void SetFreezeRotation(bool freeze);

    // World-space velocities (angular in radians per second).
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);

    // Applied at the next fixed step (forces are cleared after each step).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // Pose of the body (its Transform's world pose between steps).
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Kinematic: moves there during the next fixed step (so touching dynamic
    // bodies are pushed). Dynamic: teleports at once.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    bool IsSleeping() const { return false; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void Touch();

    float m_mass = 1.0f;
    bool m_kinematic = false;
    bool m_useGravity = true;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    uint32_t m_constraints = CONSTRAINTS_NONE;
    Vector3 m_velocity{0.0f};
    Vector3 m_angularVelocity{0.0f};
    Vector3 m_pendingForce{0.0f};   // as a force (N)
    Vector3 m_pendingImpulse{0.0f};  // as an impulse (N s)
    Vector3 m_pendingTorque{0.0f};
    Vector3 m_pendingAngularImpulse{0.0f};
    std::optional<Vector3> m_movePosition;
    std::optional<Quaternion> m_moveRotation;
    bool m_propsDirty = true;
    Detail::BodyEntry* m_entry = nullptr;
};

}  // namespace Engine
