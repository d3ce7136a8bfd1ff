/*
 * Turns a JSON list into entries of the LayerMask name table. Load checks the document's shape
 * before handing the list to Apply, which judges the entries one by one. A bad entry therefore
 * costs only itself, and the ones around it still take effect.
 */
#include "engine/physics/project_layers.h"

#include <string>

#include "engine/log.h"
#include "engine/physics/layers.h"
#include "engine/resources.h"

namespace Engine {

bool ProjectLayers::Load(std::string_view resourcePath) {
    const auto document = Resources::LoadJson(resourcePath);
    if (!document || !document->is_object() || !document->contains("layers") || !(*document)["layers"].is_array()) {
        Log::Error("Project layer names: no list at '" + std::string(resourcePath) + "'");
        return false;
    }
    Apply((*document)["layers"]);
    // The count from Apply is not looked at, so a list whose entries were all skipped still counts
    // as loaded.
    return true;
}

int ProjectLayers::Apply(const nlohmann::json& list) {
    int taken = 0;
    if (!list.is_array()) return 0;
    for (const auto& entry : list) {
        const bool wellFormed = entry.is_object() && entry.contains("number") && entry["number"].is_number_integer() &&
                                entry.contains("name") && entry["name"].is_string();
        // A malformed entry becomes -1 with an empty name, so the single check below rejects it.
        const int number = wellFormed ? entry["number"].get<int>() : -1;
        const std::string name = wellFormed ? entry["name"].get<std::string>() : std::string();
        if (number < 0 || number >= LayerMask::MAX_LAYERS || name.empty()) {
            Log::Error("Project layer names: entry " + entry.dump() + " skipped (wants a number 0 to 31 and a name)");
            continue;
        }
        // Repeating a name for its own layer passes; with "Characters" on 8, an entry giving it to
        // 9 is skipped.
        const int holder = LayerMask::NameToLayer(name);
        if (holder >= 0 && holder != number) {
            Log::Error("Project layer names: '" + name + "' already names layer " + std::to_string(holder) +
                       "; entry for layer " + std::to_string(number) + " skipped");
            continue;
        }
        LayerMask::SetLayerName(number, name);
        ++taken;
    }
    return taken;
}

}  // namespace Engine
