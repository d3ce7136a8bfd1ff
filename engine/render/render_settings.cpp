/*
 * Holds one process-wide set of ambient colours and sky material behind static accessors, and
 * registers a hook that returns it to the defaults.
 */
#include "engine/render/render_settings.h"

#include "platform/reset_hooks.h"

namespace Engine {

namespace {

struct State {
    Color ambientSky = RenderSettings::DEFAULT_AMBIENT_SKY;
    Color ambientEquator = RenderSettings::DEFAULT_AMBIENT_EQUATOR;
    std::shared_ptr<Material> skybox;
};

// Built on first use, so a call made during static initialization of another translation unit
// still finds a constructed state.
State& Current() {
    static State state;
    return state;
}

[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &RenderSettings::Reset);

}  // namespace

Color RenderSettings::AmbientSkyColor() { return Current().ambientSky; }
void RenderSettings::SetAmbientSkyColor(const Color& color) { Current().ambientSky = color; }
Color RenderSettings::AmbientEquatorColor() { return Current().ambientEquator; }
void RenderSettings::SetAmbientEquatorColor(const Color& color) { Current().ambientEquator = color; }
const std::shared_ptr<Material>& RenderSettings::Skybox() { return Current().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) { Current().skybox = std::move(material); }

// Replacing the whole state also releases its hold on the skybox material.
void RenderSettings::Reset() { Current() = State{}; }

}  // namespace Engine
