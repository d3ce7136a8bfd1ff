/*
 * Holds the one settings-updated event, shared by those who raise it and those who listen.
 */
#include "settings/manager/game_settings_events.h"

#include "platform/reset_hooks.h"

namespace SVGameSettings::GameSettings {

SVCore::Events::Event<>& GameSettingsEvents::GameSettingsUpdated() {
    static SVCore::Events::Event<> s_event;
    // A static initialiser runs once, so repeated calls add no second reset hook.
    static const bool s_resetHookAdded = [] {
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, [] { s_event.Reset(); });
        return true;
    }();
    (void)s_resetHookAdded;
    return s_event;
}

void GameSettingsEvents::SendGameSettingsUpdatedEvent() { GameSettingsUpdated().Raise(); }

}  // namespace SVGameSettings::GameSettings
