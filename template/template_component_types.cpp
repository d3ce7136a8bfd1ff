#include "template/template_component_types.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component_registry.h"
#include "template/level/chunk.h"
#include "template/level/scenario_manager.h"
#include "template/progress/game_progress_manager.h"

namespace SVGameplay {

namespace {

using json = nlohmann::json;

Engine::Vector3 VectorField(const json& fields, const char* key, const Engine::Vector3& fallback) {
    if (!fields.contains(key)) return fallback;
    const json& v = fields[key];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw std::runtime_error(std::string(key) + " must be [x, y, z]");
    return Engine::Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

}  // namespace

void RegisterTemplateComponentTypes() {
    using SVGameplayDeprecated::Chunk;
    using SVGameplayDeprecated::ScenarioManager;
    Engine::ComponentRegistry::Register<Chunk>(
        Engine::TypeName<Chunk>(), [](Chunk& c, const json& f, const Engine::PrefabContext&) {
            c.SetEndPoint(VectorField(f, "endPoint", c.LocalEndPoint()));
            c.SetEndPointForward(VectorField(f, "endPointForward", Engine::Vector3(0.0f, 0.0f, 1.0f)));
            c.SetHelperLinesOffset(VectorField(f, "helperLinesOffset", Engine::Vector3(0.0f)));
            c.SetDrawGizmos(f.value("drawGizmos", true));
        });
    Engine::ComponentRegistry::Register<ScenarioManager>(
        Engine::TypeName<ScenarioManager>(), [](ScenarioManager& m, const json& f, const Engine::PrefabContext&) {
            const int loader = f.value("loader", 0);
            if (loader < 0 || loader > 2) throw std::runtime_error("loader must be 0, 1 or 2");
            m.Configure(static_cast<ScenarioManager::Loader>(loader), nullptr, f.value("assureEveryChunk", false));
            m.SetLoopedLevelBuffer(f.value("loopedLevelBuffer", 0));
            m.SetLoopBuffer(f.value("loopBuffer", 0));
        });
    Engine::ComponentRegistry::Register<GameProgressManager>(Engine::TypeName<GameProgressManager>());
}

}  // namespace SVGameplay
