#pragma once
// A renderer of a skinned (animated) mesh: characters. Only its material
// slot and enabled flag are kept.

#include "engine/render/renderer.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderer {};

}  // namespace Engine
