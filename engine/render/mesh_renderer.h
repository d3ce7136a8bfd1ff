#pragma once
// A renderer of a static mesh (vision cones, props); only its material slot
// and enabled flag are kept.

#include "engine/render/renderer.h"

namespace Engine {

class MeshRenderer : public Renderer {};

}  // namespace Engine
