/*
 * Fills a ServerInterface from the JSON fields of its scene entry: each recognised key holds a
 * resource path, which is loaded and stored on the target. A key that is missing, null or not a
 * string leaves the target's member as it was.
 */
#include "backend/client/server_interface.h"

#include <string>

#include "engine/component_registry.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace SVServer {

namespace {
// A resource path given as text, or none for a missing or null member.
std::optional<std::string> PathField(const nlohmann::json& fields, const char* key) {
    auto it = fields.find(key);
    if (it == fields.end() || it->is_null()) return std::nullopt;
    // A wrong type is logged and then handled like a missing field, so one bad entry does not stop
    // the others from being read.
    if (!it->is_string()) {
        Engine::Log::Error(std::string("ServerInterface: field '") + key + "' must be a resource path");
        return std::nullopt;
    }
    return it->get<std::string>();
}
}  // namespace

void ServerInterface::ReadFields(ServerInterface& target, const nlohmann::json& fields, const Engine::PrefabContext&) {
    if (!fields.is_object()) return;
    if (auto path = PathField(fields, "forceUpgradePopUp")) target.m_forceUpgradePopUp = Engine::Resources::LoadPrefab(*path);
    if (auto path = PathField(fields, "forceABSystemPrefab"))
        target.m_forceABSystemPrefab = Engine::Resources::LoadPrefab(*path);
    if (auto path = PathField(fields, "clientAB")) {
        // Unlike the prefabs, the asset is stored only when loading succeeds; otherwise the
        // earlier m_clientAB stays.
        if (auto asset = Engine::Resources::LoadAsset<ClientAB::ClientABTestScriptable>(*path))
            target.m_clientAB = std::make_shared<const ClientAB::ClientABTestScriptable>(std::move(*asset));
    }
}

}  // namespace SVServer
