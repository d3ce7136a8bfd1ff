#pragma once
// Geometry of a mesh as the physics layer needs it: vertices in the mesh's
// local space and triangles as triples of vertex indices.

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace Engine {

struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;  // three indices per triangle
};

}  // namespace Engine
