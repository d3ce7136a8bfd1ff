#pragma once
// The scene's lighting and sky, headless: the ambient sky and equator colours
// and the sky material, kept for the code that sets them and the tests that
// read them. One set for the running engine; a fresh engine starts from the
// defaults (Runtime::Reset runs the reset).

#include <memory>

#include "engine/color.h"
#include "engine/render/material.h"

namespace Engine {

class RenderSettings {
public:
    static constexpr Color DEFAULT_AMBIENT_SKY{0.212f, 0.227f, 0.259f, 1.0f};
    static constexpr Color DEFAULT_AMBIENT_EQUATOR{0.114f, 0.125f, 0.133f, 1.0f};

    static Color AmbientSkyColor();
    static void SetAmbientSkyColor(const Color& color);
    static Color AmbientEquatorColor();
    static void SetAmbientEquatorColor(const Color& color);
    // None until one is set.
    static const std::shared_ptr<Material>& Skybox();
    static void SetSkybox(std::shared_ptr<Material> material);

    static void Reset();
};

}  // namespace Engine
