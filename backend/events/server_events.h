#pragma once
// Class-wide events of the back-end client: a player was created, a player
// was fetched or updated, and the "extra_data" table of a successful answer.
// Raised on the main thread; listeners may subscribe and unsubscribe from any
// thread (see core/events/event.h).

#include <functional>
#include <memory>

#include "core/events/event.h"
#include "core/json/json_value.h"
#include "platform/reset_hooks.h"

namespace SVServer::Player {
class Player;
}

namespace SVServer::Events {

class ServerEvents {
public:
    using PlayerPtr = std::shared_ptr<Player::Player>;
    // Listener types.
    using PlayerEvent = std::function<void(const PlayerPtr&)>;
    using ExtraDataEvent = std::function<void(const SVCore::Utils::JsonTable&)>;

    // After the player handler created a player (its identity is already saved).
    static inline SVCore::Events::Event<const PlayerPtr&> NewPlayer;
    // After the player handler fetched or updated the player.
    static inline SVCore::Events::Event<const PlayerPtr&> GotPlayer;
    // While a successful answer is read, with its "extra_data" table.
    static inline SVCore::Events::Event<const SVCore::Utils::JsonTable&> ExtraData;

    static void SendNewPlayerEvent(const PlayerPtr& player) { NewPlayer.Raise(player); }
    static void SendGotPlayerEvent(const PlayerPtr& player) { GotPlayer.Raise(player); }
    static void SendExtraDataEvent(const SVCore::Utils::JsonTable& dataToSend) { ExtraData.Raise(dataToSend); }

    // Drops every listener of every event (test fixtures).
    static void Reset() {
        NewPlayer.Reset();
        GotPlayer.Reset();
        ExtraData.Reset();
    }
    // Every engine reset drops the handlers (registered once, at load time).
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &ServerEvents::Reset);
};

}  // namespace SVServer::Events
