#pragma once
// LevelCompleted: raised by the progress manager when a stage completion also
// completes its level (world). Handlers take no argument; subscribe and
// unsubscribe as on every event (core/events/event.h).

#include <functional>

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVGameplay {

class LevelCompleted {
public:
    using BasicDelegate = std::function<void()>;

    static inline SVCore::Events::Event<> Event;

    static void SendLevelCompletedEvent() { Event.Raise(); }

    static void Reset() { Event.Reset(); }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &LevelCompleted::Reset);
};

}  // namespace SVGameplay
