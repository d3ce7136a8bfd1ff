/*
 * Places an object relative to its parent and derives world values on demand. Only the local
 * position, rotation and scale are stored; world getters climb the parent chain on each call, and
 * world setters convert back into the parent's space before storing. The hierarchy itself belongs
 * to the object host. Code that writes a local field directly must call WorldChanges::Note
 * afterwards, as the setters here do.
 */
#include "engine/transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/detail/object_host.h"

namespace Engine {

Transform* Transform::Parent() const { return Detail::Host().ParentOf(this); }

Matrix4 Transform::LocalToWorldMatrix() const {
    // Applies right to left: scale, rotation, translation. With scale 2, no rotation and position
    // (5,0,0), the local point (1,0,0) lands at (7,0,0).
    Matrix4 local = glm::translate(Matrix4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                    glm::scale(Matrix4(1.0f), m_localScale);
    if (Transform* p = Parent()) return p->LocalToWorldMatrix() * local;
    return local;
}

Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const {
    if (Transform* p = Parent()) return p->TransformPoint(m_localPosition);
    return m_localPosition;
}

void Transform::SetPosition(const Vector3& position) {
    if (Transform* p = Parent()) m_localPosition = p->InverseTransformPoint(position);
    else m_localPosition = position;
    WorldChanges::Note();
}

Quaternion Transform::Rotation() const {
    if (Transform* p = Parent()) return glm::normalize(p->Rotation() * m_localRotation);
    return m_localRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
    // Removes the parent's rotation from the left: under a parent turned 90 degrees about Y, a
    // world turn of 120 about Y is stored as 30.
    if (Transform* p = Parent()) m_localRotation = glm::normalize(glm::inverse(p->Rotation()) * rotation);
    else m_localRotation = glm::normalize(rotation);
    WorldChanges::Note();
}

void Transform::SetForward(const Vector3& forward) {
    const Vector3 direction = Math::SafeNormalize(forward);
    if (direction == Vector3(0.0f)) return;
    SetRotation(Math::LookRotation(direction, Math::UP));
}

void Transform::SetRight(const Vector3& right) {
    const Vector3 direction = Math::SafeNormalize(right);
    if (direction == Vector3(0.0f)) return;
    const Vector3 current = Right();
    // Rounding can push the dot product of unit vectors just past 1, where acos would give NaN.
    const float cosine = glm::clamp(glm::dot(current, direction), -1.0f, 1.0f);
    if (cosine > 1.0f - Math::EPSILON) return;
    Vector3 axis = glm::cross(current, direction);
    if (glm::length(axis) < Math::EPSILON) axis = Up();  // opposite: half a turn about the up axis
    // Multiplying from the left applies the turn in world space. From right (1,0,0) to (0,1,0) the
    // cosine is 0 and the axis (0,0,1), giving a quarter turn about Z.
    SetRotation(glm::angleAxis(std::acos(cosine), glm::normalize(axis)) * Rotation());
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a rotated
// child sits under an unevenly scaled parent.
Vector3 Transform::LossyScale() const {
    if (Transform* p = Parent()) return p->LossyScale() * m_localScale;
    return m_localScale;
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return Vector3(LocalToWorldMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return Vector3(WorldToLocalMatrix() * Vector4(point, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    // With w = 0 the translation drops out, while rotation and scale still apply.
    return Vector3(LocalToWorldMatrix() * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, Space space) {
    if (space == Space::Self) SetPosition(Position() + TransformDirection(delta));
    else SetPosition(Position() + delta);
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion r = Math::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left, in the other
    // branch, about the world's.
    if (space == Space::Self) SetLocalRotation(m_localRotation * r);
    else SetRotation(r * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion r = Math::AngleAxis(degrees, axis);
    // Turns the offset from the pivot: (3,0,0) around (1,0,0) by 180 degrees about Y has offset
    // (2,0,0), which becomes (-2,0,0), so it ends at (-1,0,0).
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    Vector3 d = worldPoint - Position();
    if (glm::length(d) < Math::EPSILON) return;
    SetRotation(Math::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == Parent()) return;
    GameObject* newParent = parent ? parent->m_gameObject : nullptr;
    // World values must be read before Reparent, since afterwards the same getters would answer
    // through the new parent.
    Vector3 position = Position();
    Quaternion rotation = Rotation();
    Vector3 scale = LossyScale();
    Detail::Host().Reparent(m_gameObject, newParent, -1);
    // The parent is compared again so that nothing is rewritten if the host did not make the move.
    // Without worldPositionStays the local values stay and the object moves with its new parent.
    if (worldPositionStays && Parent() == parent) {
        SetPosition(position);
        SetRotation(rotation);
        Vector3 parentScale = parent ? parent->LossyScale() : Vector3(1.0f);
        // World scale 6 under a parent scale of 2 is stored as 3; an axis where the parent's scale
        // is 0 takes the world scale undivided.
        for (int i = 0; i < 3; ++i) m_localScale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
        WorldChanges::Note();
    }
}

Transform* Transform::Root() const {
    const Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::ChildCount() const { return Detail::Host().ChildCount(this); }

Transform* Transform::GetChild(int index) const { return Detail::Host().ChildAt(this, index); }

Transform* Transform::Find(std::string_view path) const { return Detail::Host().FindDescendant(this, path); }

int Transform::GetSiblingIndex() const { return Detail::Host().SiblingIndex(this); }

void Transform::SetSiblingIndex(int index) { Detail::Host().SetSiblingIndex(m_gameObject, index); }

void Transform::SetAsLastSibling() { Detail::Host().SetSiblingIndex(m_gameObject, 1 << 30); }

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

}  // namespace Engine
