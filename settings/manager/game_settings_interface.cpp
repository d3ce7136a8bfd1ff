/*
 * Supplies the packaged settings document from a data asset, loaded when the engine applies the
 * component's prefab fields.
 */
#include "settings/manager/game_settings_interface.h"

#include "engine/component_registry.h"
#include "settings/document/game_settings.h"
#include "settings/document/game_settings_scriptable.h"

namespace SVGameSettings::Interface {

std::shared_ptr<GameSettings::GameSettings> GameSettingsInterface::GetGameSettings() {
    // A null answer makes the manager's Initialise start from a new document.
    return m_gameSettingsScriptable ? m_gameSettingsScriptable->gameSettings : nullptr;
}

void GameSettingsInterface::RegisterComponentType() {
    Engine::ComponentRegistry::Register<GameSettingsInterface>(
        Engine::TypeName<GameSettingsInterface>(),
        [](GameSettingsInterface& target, const nlohmann::json& fields, const Engine::PrefabContext&) {
            const auto it = fields.find("gameSettingsScriptable");
            // An absent or non-string field returns before the load, so a reference already set
            // through SetGameSettingsScriptable is kept.
            if (it == fields.end() || !it->is_string()) return;
            // A missing or damaged asset logs its error and leaves the reference none.
            target.m_gameSettingsScriptable = GameSettings::GameSettingsScriptable::Load(it->get<std::string>());
        });
}

}  // namespace SVGameSettings::Interface
