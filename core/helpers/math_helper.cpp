/*
 * Computes mappings, angles, circle points and nearest items from the arguments alone, except
 * MoveInCircle, which also reads the frame's delta time. Headings from atan2 are radians and feed
 * straight into the circle functions, as RotateByAngle does, while the engine's Angle and Euler
 * work in degrees, so LookAt2D converts in between. The circle functions set the axis outside
 * their plane to 0 instead of keeping the centre's value.
 */
#include "core/helpers/math_helper.h"

#include <cmath>

#include "engine/time.h"
#include "engine/transform.h"

namespace SVCore::Utils {

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;
namespace Math = Engine::Math;

namespace {

constexpr float RAD_TO_DEG = 57.29578f;

// Engine-style clamp: below min gives min, otherwise above max gives max.
float ClampTo(float value, float min, float max) {
    // Needs min <= max, since the lower limit is tested first: with limits 10 and 0, a value of 5
    // would come back as 10. NaN fails both tests and passes through.
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

}  // namespace

float MathHelper::MapFloatUnclamped(float value, float inMin, float inMax, float outMin, float outMax) {
    // Mapping 5 from 0 ... 10 to 100 ... 200 gives 5 * 100 / 10 + 100 = 150. The input limits must
    // differ, as equal ones divide by zero and yield infinity or NaN.
    return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

float MathHelper::MapFloatClamped(float value, float inMin, float inMax, float outMin, float outMax) {
    return ClampTo(MapFloatUnclamped(value, inMin, inMax, outMin, outMax), outMin, outMax);
}

float MathHelper::Remap(float value, float from1, float to1, float from2, float to2) {
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

int64_t MathHelper::LongPower(int64_t a, int32_t n) {
    // Multiplies unsigned because signed overflow is undefined in C++. The low 64 bits are the
    // same either way, so negative bases still work: -2 to the power 3 gives -8.
    uint64_t result = 1;
    for (int32_t i = 0; i < n; ++i) result *= static_cast<uint64_t>(a);
    return static_cast<int64_t>(result);
}

float MathHelper::AngleBetween(const Vector2& vec1, const Vector2& vec2) {
    Vector2 d = vec2 - vec1;
    float angle = Math::Angle(Math::RIGHT, Vector3(d.x, d.y, 0.0f));
    // The engine's angle carries no sign, so the y order supplies it: from (0, 0) to (0, -1) it
    // measures 90 and the result is -90.
    return vec2.y < vec1.y ? -angle : angle;
}

float MathHelper::AngleBetween3D(const Vector3& vec1, const Vector3& vec2) {
    Vector3 d = vec2 - vec1;
    float angle = Math::Angle(Math::RIGHT, Vector3(d.x, d.y, 0.0f));
    return vec2.z < vec1.z ? -angle : angle;
}

Vector3 MathHelper::DirectionTo(const Vector3& from, const Vector3& target) {
    Vector3 d = target - from;
    float len = glm::length(d);
    // Dividing by a zero length would put NaN in every component.
    return len > 0.0f ? d / len : Vector3(0.0f);
}

Vector3 MathHelper::PerpendicularVector2D(const Vector3& v, bool left) {
    return left ? Vector3(v.y, -v.x, 0.0f) : Vector3(-v.y, v.x, 0.0f);
}

Vector3 MathHelper::RotateDirectionByAngle(const Vector3& direction, float angle) {
    return Math::AngleAxis(angle, Math::FORWARD) * direction;
}

Quaternion MathHelper::LookAt2D(const Vector3& from, const Vector3& target) {
    Vector3 d = from - target;
    // atan2 measures from the x axis; taking off 90 degrees lays the rotated y axis along d, so
    // the negative y axis faces the target. From (0, 0) to (0, 1), d is (0, -1) and the angle is
    // -90 - 90 = -180.
    return Math::Euler(0.0f, 0.0f, std::atan2(d.y, d.x) * RAD_TO_DEG - 90.0f);
}

float MathHelper::AngleOnCircle(const Vector2& c, const Vector2& p) { return std::atan2(p.y - c.y, p.x - c.x); }

float MathHelper::AngleOnCircle3D(const Vector3& c, const Vector3& p) { return std::atan2(p.z - c.z, p.x - c.x); }

Vector3 MathHelper::MoveInCircle(const Vector3& c, float radius, float angleOnCircle, float angularVelocity,
                                 bool reverse) {
    float s = reverse ? -1.0f : 1.0f;
    // The advanced angle is not handed back, so a caller that wants continued motion must advance
    // angleOnCircle itself between frames.
    float a = angleOnCircle + s * angularVelocity * Engine::Time::DeltaTime();
    return Vector3(c.x + std::cos(a) * radius, c.y + std::sin(a) * radius, 0.0f);
}

Vector3 MathHelper::MoveInCircleByAngle3D(const Vector3& c, float startAngle, float angle) {
    float a = startAngle + angle;
    return Vector3(c.x + std::cos(a), 0.0f, c.z + std::sin(a));
}

Vector3 MathHelper::PointOnCircle(const Vector3& c, float angle) {
    return Vector3(c.x + std::cos(angle), c.y + std::sin(angle), 0.0f);
}

Vector3 MathHelper::PointOnCircle3D(const Vector3& c, float angle) {
    return Vector3(c.x + std::cos(angle), 0.0f, c.z + std::sin(angle));
}

Vector3 MathHelper::RotateByAngle(const Vector3& vector, float angle) {
    Vector3 origin(0.0f);
    // Length and height are lost: (0, 5, 3) turned by 0 becomes (0, 0, 1). A zero vector has
    // heading 0 and so counts as pointing along x.
    return MoveInCircleByAngle3D(origin, AngleOnCircle3D(origin, vector), angle);
}

Engine::Transform* MathHelper::GetClosest(const Vector3& referencePoint, const std::vector<Engine::Transform*>& objects,
                                          float maxDistance) {
    Engine::Transform* best = nullptr;
    // Starting from maxDistance lets one comparison serve both as the range limit and as the
    // nearest test.
    float bestDistance = maxDistance;
    for (Engine::Transform* t : objects) {
        if (!t || !t->IsAlive()) continue;
        float d = glm::distance(t->Position(), referencePoint);
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

Vector3 MathHelper::GetClosest(const Vector3& referencePoint, const std::vector<Vector3>& objects) {
    const float inf = std::numeric_limits<float>::infinity();
    // This also remains the answer when no point has a finite distance, since neither infinity nor
    // NaN is below the starting distance.
    Vector3 best(-inf);
    float bestDistance = inf;
    for (const Vector3& p : objects) {
        float d = glm::distance(p, referencePoint);
        if (d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

float MathHelper::NormalizeAngle(float eulerAngle) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270,
    // while 725 gives 5 directly.
    float r = std::fmod(eulerAngle, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder rounds up to 360 in float; that is a whole turn.
    if (r >= 360.0f) r = 0.0f;
    return r;
}

float MathHelper::ClampAngle(float angle, float min, float max) {
    // k is the whole turn that puts the angle within 180 degrees of the middle of the limits. For
    // -30 ... 30 and an angle of 300, floor(480 / 360) is 1, so the limits become 330 ... 390 and
    // the result is 330, not brought back below 360.
    float k = 360.0f * std::floor((angle - ((min + max) * 0.5f - 180.0f)) / 360.0f);
    return ClampTo(angle, k + min, k + max);
}

float MathHelper::RoundAngle(float angle, float anglePrecision) {
    // The precision must not be zero, or the quotient is not finite and the products below turn
    // into NaN.
    float q = angle / anglePrecision;
    float down = std::floor(q) * anglePrecision;
    float up = std::ceil(q) * anglePrecision;
    // Down only when strictly nearer by more than float noise: an angle read
    // back from a rotation lands a hair off its halfway point (225 reads as
    // 224.99998), and halfway always rounds up.
    const float noise = std::abs(anglePrecision) * HALFWAY_TOLERANCE;
    // With precision 90, 200 lies 20 above 180 and 70 below 270; the difference of 50 exceeds the
    // noise of 0.009, so it goes down. 225 has a difference of 0 and goes up to 270. On an exact
    // multiple both candidates are equal.
    return std::abs(up - angle) - std::abs(angle - down) > noise ? down : up;
}

Quaternion MathHelper::RoundRotation2D(const Quaternion& rotation, float anglePrecision) {
    // Only the z angle survives; tilt about x and y is dropped.
    float z = Math::EulerAngles(rotation).z;
    return Math::Euler(0.0f, 0.0f, RoundAngle(z, anglePrecision));
}

}  // namespace SVCore::Utils
