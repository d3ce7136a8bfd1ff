#pragma once
// Conversions between the engine's glm types and Bullet's. Both use the same
// axes, so a vector or a rotation maps across component by component (the
// engine's left-handed convention is only a labelling of the same axes).

#include <btBulletCollisionCommon.h>

#include "engine/math.h"

namespace Engine::Detail {

inline btVector3 ToBullet(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBullet(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBullet(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBullet(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBullet(glm::normalize(rotation)), ToBullet(position));
}

}  // namespace Engine::Detail
