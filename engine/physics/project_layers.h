#pragma once
// The project's layer names: a packaged list, read once at start, that names
// the layers scene and prefab files may give by name ("layer": "Characters").
// Its form is {"layers": [{"number": 8, "name": "Characters"}, ...]}; an entry
// with a number outside 0 to 31, a missing or empty name, or a name that
// another layer already has is skipped with an error. The built-in names stay
// unless the list names their layer. Main thread only.

#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class ProjectLayers {
public:
    static constexpr const char* RESOURCE_PATH = "Settings/ProjectLayers";

    // Reads the packaged list; false (and an error logged) when it is missing or malformed.
    static bool Load(std::string_view resourcePath = RESOURCE_PATH);
    // Names the layers of one list; answers how many entries it took.
    static int Apply(const nlohmann::json& list);
};

}  // namespace Engine
