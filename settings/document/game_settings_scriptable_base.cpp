/*
 * Defines the pure virtual destructor, whose body derived destructors still call.
 */
#include "settings/document/game_settings_scriptable_base.h"

namespace SVGameSettings::GameSettings {

GameSettingsScriptableBase::~GameSettingsScriptableBase() = default;

}  // namespace SVGameSettings::GameSettings
