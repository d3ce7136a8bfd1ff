#pragma once
// The smallest boot scene for start-up tests: one object "Boot" with the
// game's save-data interface (id 11) and the bootstrap (id 10) wired to it.
// `components` go between the two (their ids are the test's to choose), and
// `bootstrapFields` are added to the bootstrap's own (references by id).
// Load it with Engine::SceneManager::LoadSceneFromJson("Boot", ...).

#include <nlohmann/json.hpp>

namespace TestSupport {

nlohmann::json BootScene(const nlohmann::json& bootstrapFields = nlohmann::json::object(),
                         const nlohmann::json& components = nlohmann::json::array());

}  // namespace TestSupport
