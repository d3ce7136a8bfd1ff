/*
 * Rotation, interpolation and scalar helpers on top of glm. Quaternion products apply their
 * rightmost factor first, and EulerAngles undoes Euler by relying on the same order, so the two
 * must change together. Inputs without a usable direction, such as short or parallel vectors,
 * mostly get a branch of their own instead of a division by almost zero.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace Engine::Math {

Quaternion Identity() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    // The axis may have any length except zero, which cannot be normalised.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion Euler(const Vector3& d) {
    // Applied to a vector: Z first, then X, then Y.
    return AngleAxis(d.y, UP) * AngleAxis(d.x, RIGHT) * AngleAxis(d.z, FORWARD);
}

static float Wrap360(float degrees) {
    // fmod keeps the sign: -90 stays -90 and becomes 270 below, while 725 gives 5.
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // Rounding just below a full turn counts as 0, which also keeps 360 itself out of the result.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vector3 EulerAngles(const Quaternion& q) {
    // q = Ry(y) * Rx(x) * Rz(z): forward = (cos x sin y, -sin x, cos x cos y),
    // right.y = sin z cos x, up.y = cos z cos x.
    Vector3 f = q * FORWARD;
    Vector3 u = q * UP;
    Vector3 r = q * RIGHT;
    const float horizontal = std::sqrt(f.x * f.x + f.z * f.z);  // cos x
    // atan2 rather than asin: exact near the pole, where asin loses digits.
    float x = std::atan2(-f.y, horizontal);
    float y;
    float z;
    // Nearer the pole than this, the arguments of both atan2 calls are almost zero and their
    // angles would be noise.
    if (horizontal > 1e-5f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Straight up or down, yaw and roll turn about the same axis: yaw
        // takes the combined turn (y - z looking down, y + z looking up).
        z = 0.0f;
        // With roll 0 the right vector is (cos y, 0, -sin y), which gives the yaw back.
        y = std::atan2(-r.z, r.x);
    }
    // horizontal is never negative, so pitch lies within 90 degrees of level. Other pitches come
    // back as an equal rotation: Euler(100, 0, 0) reads as (80, 180, 180).
    return Vector3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

Vector3 SafeNormalize(const Vector3& v) {
    const float length = glm::length(v);
    // Written as a negated test so that a NaN length also gives zero.
    if (!(length >= TINY_LENGTH)) return Vector3(0.0f);
    return v / length;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    if (glm::length(forward) < EPSILON) return Identity();
    Vector3 z = glm::normalize(forward);
    Vector3 x = glm::cross(up, z);
    // Also covers a zero up. For forward (0, 1, 0) the fallback crosses FORWARD with it and gets
    // right (-1, 0, 0).
    if (glm::length(x) < EPSILON) {
        // Up parallel to forward: pick any perpendicular right.
        x = glm::cross(std::abs(z.y) < 0.9f ? UP : FORWARD, z);
    }
    x = glm::normalize(x);
    Vector3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, t); }

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; flipping b when the dot product is negative takes the
    // shorter way.
    const Quaternion target = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(a * (1.0f - t) + target * t);
}

// For a = (2, 0, 0), b = (0, 4, 0) and t = 0.5 the direction turns 45 degrees and the length is 3,
// giving about (2.12, 2.12, 0).
Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Clamp01(t);
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    const float length = lengthA + (lengthB - lengthA) * t;
    // A vector this short has no direction to turn from, so the blend is a straight line.
    if (lengthA < EPSILON || lengthB < EPSILON) return Lerp(a, b, t);
    const Vector3 from = a / lengthA;
    const Vector3 to = b / lengthB;
    const float cosine = glm::clamp(glm::dot(from, to), -1.0f, 1.0f);
    // Nearly equal directions have a cross product too short to serve as an axis.
    if (cosine > 1.0f - EPSILON) return glm::normalize(from + (to - from) * t) * length;
    Vector3 axis = glm::cross(from, to);
    if (glm::length(axis) < EPSILON) {
        // Opposite directions: turn about any axis square to them.
        axis = glm::cross(from, std::abs(from.x) < 0.9f ? RIGHT : UP);
    }
    const float angle = std::acos(cosine) * t;
    return glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * from) * length;
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal; the limit of 1 keeps rounding from pushing acos
    // out of its domain.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    // A zero vector has no angle; the answer is 0.
    if (denom < 1e-15f) return 0.0f;
    float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    // From RIGHT to UP is +90 about FORWARD and -90 about the opposite axis.
    float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
    return angle * sign;
}

// If min exceeds max, min wins.
float Clamp(float value, float min, float max) { return std::max(min, std::min(max, value)); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float value) {
    // Avoids dividing by zero. A falling range works too: from 10 to 0, the value 7.5 gives 0.25.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

float PingPong(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    const float cycle = 2.0f * length;
    float r = std::fmod(t, cycle);
    if (r < 0.0f) r += cycle;
    // With length 2, t = 3 gives 2 - |3 - 2| = 1; t = -1 wraps to 3 and gives 1 as well.
    return length - std::abs(r - length);
}
float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target exactly prevents overshoot. A negative maxDelta moves away from it.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDistance || len < 1e-9f) return target;
    return current + d / len * maxDistance;
}
bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000, but is at least 0.000008
    // so that values near zero can match.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.0f);
}

}  // namespace Engine::Math
