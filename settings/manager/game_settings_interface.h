#pragma once
// The settings manager's configuration on the boot scene: the packaged
// default settings document, a data asset named by its resource path
// (field "gameSettingsScriptable", e.g. "Settings/GameSettings").

#include <memory>
#include <string>

#include "engine/component.h"
#include "settings/manager/game_settings_manager.h"

namespace SVGameSettings::GameSettings {
class GameSettingsScriptable;
}

namespace SVGameSettings::Interface {

class GameSettingsInterface : public Engine::Component, public GameSettings::GameSettingsManager::IDelegate {
public:
    // The asset's document; none without an asset.
    std::shared_ptr<GameSettings::GameSettings> GetGameSettings() override;

    void SetGameSettingsScriptable(std::shared_ptr<GameSettings::GameSettingsScriptable> scriptable) {
        m_gameSettingsScriptable = std::move(scriptable);
    }

    // Registers the component type "SVGameSettings.Interface.GameSettingsInterface"
    // and the other settings components with the engine. Safe to call more than once.
    static void RegisterComponentType();

private:
    std::shared_ptr<GameSettings::GameSettingsScriptable> m_gameSettingsScriptable;
};

}  // namespace SVGameSettings::Interface
