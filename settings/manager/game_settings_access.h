#pragma once
// The settings layer's side of the facade's settings access: the current
// document of the registered settings manager, or none while there is none.

#include <memory>

namespace SVGameSettings::GameSettings {

class GameSettings;
class GameSettingsManager;

class GameSettingsAccess {
public:
    // GameSettingsManager::GetGameSettings of the registered manager (it may
    // start a refresh); none without a manager.
    static std::shared_ptr<GameSettings> GetGameSettings();
    // The registered manager (for this call only), or none.
    static GameSettingsManager* GetManager();
};

}  // namespace SVGameSettings::GameSettings
