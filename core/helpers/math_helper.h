#pragma once
// Angle, circle and direction arithmetic on the engine's vectors and
// rotations. Stateless. Angles are degrees where engine rotations are
// involved and radians where sine, cosine and atan2 are, as each says.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math.h"

namespace Engine {
class Transform;
}

namespace SVCore::Utils {

class MathHelper {
public:
    using Vector2 = Engine::Vector2;
    using Vector3 = Engine::Vector3;
    using Quaternion = Engine::Quaternion;

    // (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin.
    static float MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax);
    // The same, clamped to outMin ... outMax.
    static float MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax);
    // (value - from1) / (to1 - from1) * (to2 - from2) + from2.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // a to the power n by repeated 64-bit multiplication (wrapping); 1 for n <= 0.
    static int64_t LongPower(int64_t a, int32_t n);

    // Unsigned angle in degrees between the x axis and vec2 - vec1, negative
    // when vec2 lies below vec1.
    static float AngleBetween(const Vector2& vec1, const Vector2& vec2);
    // As AngleBetween on the x and y of vec2 - vec1, negative when vec2.z < vec1.z.
    static float AngleBetween3D(const Vector3& vec1, const Vector3& vec2);
    // The unit vector from `from` toward `target`; the zero vector for equal points.
    static Vector3 DirectionTo(const Vector3& from, const Vector3& target);
    // left: (y, -x, 0); otherwise (-y, x, 0).
    static Vector3 PerpendicularVector2D(const Vector3& vector, bool left = true);
    // The direction rotated by `angle` degrees about the z axis.
    static Vector3 RotateDirectionByAngle(const Vector3& direction, float angle);
    // Rotation about z by atan2(d.y, d.x) in degrees minus 90, d = from - target.
    static Quaternion LookAt2D(const Vector3& from, const Vector3& target);

    // Radians: atan2 of the point relative to the centre in x-y (2D) or x-z (3D).
    static float AngleOnCircle(const Vector2& circleCenter, const Vector2& pointOnCircle);
    static float AngleOnCircle3D(const Vector3& circleCenter, const Vector3& point);
    // The point on the circle (x-y plane) at angle + angularVelocity * the
    // frame's scaled delta time (subtracted when `reverse`), in radians.
    static Vector3 MoveInCircle(const Vector3& circleCenter, float radius, float angleOnCircle, float angularVelocity,
                                bool reverse = false);
    // (centre.x + cos a, 0, centre.z + sin a) with a = startAngle + angle (radians).
    static Vector3 MoveInCircleByAngle3D(const Vector3& circleCenter, float startAngle, float angle);
    // Unit circle around the centre: x-y plane (z 0) and x-z plane (y 0).
    static Vector3 PointOnCircle(const Vector3& circleCenter, float angle);
    static Vector3 PointOnCircle3D(const Vector3& circleCenter, float angle);
    // The unit x-z vector whose heading is the vector's plus `angle` radians.
    static Vector3 RotateByAngle(const Vector3& vector, float angle);

    // The transform nearest to the point among those nearer than maxDistance
    // (the first of equally near ones); nullptr when none qualifies.
    static Engine::Transform* GetClosest(const Vector3& referencePoint, const std::vector<Engine::Transform*>& objects,
                                         float maxDistance = std::numeric_limits<float>::infinity());
    // The nearest point (the first of equally near ones); minus infinity in
    // every component for an empty list.
    static Vector3 GetClosest(const Vector3& referencePoint, const std::vector<Vector3>& objects);

    // The angle in [0, 360).
    static float NormalizeAngle(float eulerAngle);
    // The angle clamped to min ... max, the limits moved by whole turns to
    // the turn the angle is in (see the formula in the source).
    static float ClampAngle(float angle, float min, float max);
    // Share of the precision within which an angle counts as halfway (float
    // noise of an angle read back from a rotation).
    static constexpr float HALFWAY_TOLERANCE = 1e-4f;
    // The rotation about z by the multiple of anglePrecision nearest to the
    // rotation's z angle; halfway rounds up.
    static Quaternion RoundRotation2D(const Quaternion& rotation, float anglePrecision);
    // The rounding of RoundRotation2D on a plain angle in degrees.
    static float RoundAngle(float angle, float anglePrecision);
};

}  // namespace SVCore::Utils
