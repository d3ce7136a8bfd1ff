/*
 * Derives boxes from their corners, tests them against points and other boxes, and normalises ray
 * directions. A box is stored as centre and half extents, so growing one goes out to its corners
 * and back through SetMinMax.
 */
#include "engine/physics/geometry.h"

#include <algorithm>

namespace Engine {

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
    // Corners at 1 and 5 give centre 3 and half extent 2.
    center = (min + max) * 0.5f;
    extents = (max - min) * 0.5f;
}

bool Bounds::Contains(const Vector3& p) const {
    Vector3 lo = Min();
    Vector3 hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 aLo = Min(), aHi = Max(), bLo = o.Min(), bHi = o.Max();
    // The comparisons are inclusive, so boxes that merely share a face intersect.
    return aLo.x <= bHi.x && aHi.x >= bLo.x && aLo.y <= bHi.y && aHi.y >= bLo.y && aLo.z <= bHi.z && aHi.z >= bLo.z;
}

void Bounds::Encapsulate(const Vector3& p) { SetMinMax(glm::min(Min(), p), glm::max(Max(), p)); }

void Bounds::Encapsulate(const Bounds& o) {
    SetMinMax(glm::min(Min(), o.Min()), glm::max(Max(), o.Max()));
}

Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, Min(), Max()); }

Ray::Ray(const Vector3& from, const Vector3& dir) : origin(from) {
    float len = glm::length(dir);
    direction = len > 0.0f ? dir / len : Vector3(0.0f);
}

}  // namespace Engine
