/*
 * Finds the registered settings manager through the core facade and reads the current document
 * from it.
 */
#include "settings/manager/game_settings_access.h"

#include "core/facade/kestrun.h"
#include "settings/manager/game_settings_manager.h"

namespace SVGameSettings::GameSettings {

GameSettingsManager* GameSettingsAccess::GetManager() {
    SVCore::Kestrun::GameSettingsAccess* access = SVCore::Kestrun::GameSettings();
    if (!access) return nullptr;
    // The cast gives null for a null module or one of another type, which GetGameSettings passes
    // on.
    return dynamic_cast<GameSettingsManager*>(access->GetGameSettingsModule());
}

std::shared_ptr<GameSettings> GameSettingsAccess::GetGameSettings() {
    GameSettingsManager* manager = GetManager();
    return manager ? manager->GetGameSettings() : nullptr;
}

}  // namespace SVGameSettings::GameSettings
