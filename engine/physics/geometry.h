#pragma once
// Small geometric value types of the physics layer: an axis-aligned box
// (centre and half extents) and a ray (origin and unit direction).

#include "engine/math.h"

namespace Engine {

struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};

    Bounds() = default;
    // `size` is the full edge lengths.
    Bounds(const Vector3& centre, const Vector3& size) : center(centre), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    void SetMinMax(const Vector3& min, const Vector3& max);
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    void Expand(float amount) { extents += Vector3(amount * 0.5f); }
    Vector3 ClosestPoint(const Vector3& point) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    // The direction is normalised (a zero direction stays zero).
    Ray(const Vector3& from, const Vector3& dir);
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine
