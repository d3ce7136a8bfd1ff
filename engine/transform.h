#pragma once
// Pose of a game object in the object tree: local position, rotation and
// scale relative to the parent, world values derived from the parents.
// Y up, Z forward, left-handed, degrees; Euler angles apply Z, then X, then Y.
// The tree (parent, children, sibling order) is read and changed through
// here; the children are owned by their parent's game object.

#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/world_changes.h"

namespace Engine {

class GameObject;
namespace Detail {
class DestructionQueue;
class ObjectTree;
}  // namespace Detail

class Transform final : public Object {
public:
    GameObject* GetGameObject() const { return m_gameObject; }

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(const Vector3& p) {
        m_localPosition = p;
        WorldChanges::Note();
    }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(const Quaternion& q) {
        m_localRotation = glm::normalize(q);
        WorldChanges::Note();
    }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(const Vector3& s) {
        m_localScale = s;
        WorldChanges::Note();
    }
    Vector3 LocalEulerAngles() const { return Math::EulerAngles(m_localRotation); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return Math::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }
    // World scale, ignoring any skew from rotated parents.
    Vector3 LossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return Rotation() * Math::FORWARD; }
    Vector3 Up() const { return Rotation() * Math::UP; }
    Vector3 Right() const { return Rotation() * Math::RIGHT; }
    // Turns the object to face `forward` with its up as close to world up as
    // possible. A vector too short to have a direction leaves the rotation as it is.
    void SetForward(const Vector3& forward);
    // Turns the object so that its right axis is `right` (the shortest turn
    // from its current right); a vector too short leaves the rotation as it is.
    void SetRight(const Vector3& right);

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    enum class Space { Self, World };
    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Math::UP);

    // Tree.
    Transform* Parent() const;
    // Re-parents (nullptr: a root of the object's scene). With
    // worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // Child by name, or a path of names separated by "/".
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;

    Transform(const Transform&) = delete;

private:
    friend class GameObject;
    friend class Detail::ObjectTree;
    friend class Detail::DestructionQueue;
    explicit Transform(GameObject* owner) : m_gameObject(owner) {}

    // The game object this transform is part of (it lives and dies with it).
    GameObject* m_gameObject;
    Vector3 m_localPosition{0.0f};
    Quaternion m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_localScale{1.0f};
};

}  // namespace Engine
