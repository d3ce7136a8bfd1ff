#pragma once
// GameSettingsUpdated: raised after a success answer replaced the current
// settings document (never for a cached copy). Listeners run synchronously,
// in subscription order; a raise without listeners does nothing. The list is
// cleared with the service layer's state, as every other event hub's is.

#include <functional>

#include "core/events/event.h"

namespace SVGameSettings::GameSettings {

class GameSettingsEvents {
public:
    using BasicEvent = std::function<void()>;

    static SVCore::Events::Event<>& GameSettingsUpdated();
    static void SendGameSettingsUpdatedEvent();
};

}  // namespace SVGameSettings::GameSettings
