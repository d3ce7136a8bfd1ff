/*
 * Builds the boot scene as JSON, listing the bootstrap after the components it may refer to.
 */
#include "tests/support/boot_scene.h"

namespace TestSupport {

nlohmann::json BootScene(const nlohmann::json& bootstrapFields, const nlohmann::json& components) {
    nlohmann::json fields = {{"saveDataInterface", {{"ref", 11}}}};
    // Overwrites equal keys, so a caller that passes "saveDataInterface" replaces the default
    // reference to id 11.
    fields.update(bootstrapFields);
    nlohmann::json list = nlohmann::json::array({{{"type", "ProjectSaveDataInterface"}, {"id", 11}}});
    for (const auto& component : components) list.push_back(component);
    list.push_back({{"type", "SVCore.Bootstrap"}, {"id", 10}, {"fields", fields}});
    return {{"objects", nlohmann::json::array({{{"id", 1}, {"name", "Boot"}, {"components", list}}})}};
}

}  // namespace TestSupport
