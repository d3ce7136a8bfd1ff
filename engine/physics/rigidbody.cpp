/*
 * Holds a body's settings, velocities and pending forces between fixed steps. The setters change
 * only this component and mark it dirty through Touch; the physics world, a friend of the class,
 * works from these fields. Awake registers the body with the world, and OnDestroy or the
 * destructor takes it out again.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/transform.h"

namespace Engine {

Rigidbody::~Rigidbody() {
    // Current is used here because Instance would create a new world while objects are being torn
    // down.
    if (m_entry)
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(this);
}

void Rigidbody::Awake() { PhysicsWorld::Instance().Register(this); }

void Rigidbody::OnDestroy() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(this);
}

void Rigidbody::Touch() { m_propsDirty = true; }

void Rigidbody::SetMass(float mass) {
    // The floor keeps zero or negative input from giving a mass that cannot be divided by.
    m_mass = std::max(mass, 1e-7f);
    Touch();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_kinematic == kinematic) return;
    m_kinematic = kinematic;
    Touch();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    Touch();
}

void Rigidbody::SetDrag(float drag) {
    m_drag = std::max(drag, 0.0f);
    Touch();
}

void Rigidbody::SetAngularDrag(float drag) {
    m_angularDrag = std::max(drag, 0.0f);
    Touch();
}

void Rigidbody::SetConstraints(uint32_t constraints) {
    m_constraints = constraints;
    Touch();
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Only the three rotation bits change: clearing them from FREEZE_ALL (0x7E) leaves
    // FREEZE_POSITION (0x0E).
    SetConstraints(freeze ? (m_constraints | FREEZE_ROTATION) : (m_constraints & ~uint32_t{FREEZE_ROTATION}));
}

Vector3 Rigidbody::Velocity() const { return m_velocity; }
void Rigidbody::SetVelocity(const Vector3& velocity) { m_velocity = velocity; }
Vector3 Rigidbody::AngularVelocity() const { return m_angularVelocity; }
void Rigidbody::SetAngularVelocity(const Vector3& velocity) { m_angularVelocity = velocity; }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (m_kinematic) return;
    // Each mode is reduced to a force or an impulse using the mass at the time of the call: an
    // Acceleration of 3 on a mass of 2 adds a force of 6. Calls add up until the step.
    switch (mode) {
        case ForceMode::Force: m_pendingForce += force; break;
        case ForceMode::Acceleration: m_pendingForce += force * m_mass; break;
        case ForceMode::Impulse: m_pendingImpulse += force; break;
        case ForceMode::VelocityChange: m_pendingImpulse += force * m_mass; break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (m_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: m_pendingTorque += torque; break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: m_pendingAngularImpulse += torque; break;
    }
}

Vector3 Rigidbody::Position() const { return GetTransform()->Position(); }
Quaternion Rigidbody::Rotation() const { return GetTransform()->Rotation(); }

void Rigidbody::MovePosition(const Vector3& position) {
    // Only the target is stored, so the last call before a step wins and Position still answers
    // the old place.
    if (m_kinematic) m_movePosition = position;
    else GetTransform()->SetPosition(position);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (m_kinematic) m_moveRotation = rotation;
    else GetTransform()->SetRotation(rotation);
}

}  // namespace Engine
