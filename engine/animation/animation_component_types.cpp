/*
 * Gives the component registry a loader that fills an Animator from JSON fields, where a missing
 * field leaves the animator's present setting and a bad controller or mode throws
 * std::runtime_error.
 */
#include "engine/animation/animation_component_types.h"

#include <stdexcept>

#include "engine/animation/animator.h"
#include "engine/component_registry.h"

namespace Engine {

void RegisterAnimationComponentTypes() {
    ComponentRegistry::Register<Animator>(TypeName<Animator>(), [](Animator& a, const nlohmann::json& f,
                                                                  const PrefabContext&) {
        if (f.contains("controller")) {
            auto controller = AnimatorController::Load(f["controller"].get<std::string>());
            // Throws here so that a wrong path shows up on loading, not as an animator without a
            // controller.
            if (!controller) throw std::runtime_error("animator controller could not be loaded");
            a.SetController(std::move(controller));
        }
        // The fallback is the animator's own current speed, so no default is repeated here.
        a.SetSpeed(f.value("speed", a.Speed()));
        if (f.contains("updateMode")) {
            const std::string mode = f["updateMode"].get<std::string>();
            if (mode == "Normal") a.SetUpdateMode(Animator::UpdateMode::Normal);
            else if (mode == "UnscaledTime") a.SetUpdateMode(Animator::UpdateMode::UnscaledTime);
            else throw std::runtime_error("unknown updateMode '" + mode + "'");
        }
    });
}

}  // namespace Engine
