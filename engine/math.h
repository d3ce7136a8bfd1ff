#pragma once
// Maths of the engine, on glm. Conventions: Y up, Z forward, left-handed,
// angles in degrees; Euler rotations are applied Z first, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace Math {

constexpr float EPSILON = 1e-5f;

inline const Vector3 FORWARD{0.0f, 0.0f, 1.0f};
inline const Vector3 UP{0.0f, 1.0f, 0.0f};
inline const Vector3 RIGHT{1.0f, 0.0f, 0.0f};

Quaternion Identity();
// The vector scaled to length 1; zero when it is shorter than TINY_LENGTH
// (too short to have a direction worth trusting).
constexpr float TINY_LENGTH = 1e-5f;
Vector3 SafeNormalize(const Vector3& v);
// Rotation by euler angles in degrees: Z, then X, then Y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Euler angles in degrees, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = UP);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
// Slerp without clamping t: beyond 0..1 it keeps turning the same way.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Normalised linear blend along the shorter way; t clamped to 0..1.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
// The same blend without clamping t: beyond 0..1 it runs on past the ends.
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Direction turned spherically, length blended linearly; t clamped to 0..1.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// Unsigned angle in degrees between two vectors.
float Angle(const Vector3& from, const Vector3& to);
// Angle from `from` to `to` in degrees, positive when clockwise seen along `axis`.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

float Clamp(float value, float min, float max);
float Clamp01(float value);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Goes back and forth between 0 and length as t grows (length > 0).
float PingPong(float t, float length);
float MoveTowards(float current, float target, float maxDelta);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
bool Approximately(float a, float b);

}  // namespace Math
}  // namespace Engine
