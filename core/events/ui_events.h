#pragma once
// Class-wide user-interface events: the count of open pop-ups and the
// subscription pop-up opening and closing.

#include <cstdint>
#include <functional>

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVCore::Events {

class UIEvents {
public:
    using BasicEvent = std::function<void()>;
    using BasicEvent1ArgInt = std::function<void(int32_t)>;

    // Argument: the number of open pop-ups, the new one included.
    static inline Event<int32_t> PopUpShown;
    // Argument: the number of pop-ups still open.
    static inline Event<int32_t> PopUpClosed;
    static inline Event<> SubscriptionOpened;
    static inline Event<> SubscriptionClosed;

    static void SendPopUpShownEvent(int32_t count) { PopUpShown.Raise(count); }
    static void SendPopUpClosedEvent(int32_t count) { PopUpClosed.Raise(count); }
    static void SendSubscriptionOpenedEvent() { SubscriptionOpened.Raise(); }
    static void SendSubscriptionClosedEvent() { SubscriptionClosed.Raise(); }

    static void Reset() {
        PopUpShown.Reset();
        PopUpClosed.Reset();
        SubscriptionOpened.Reset();
        SubscriptionClosed.Reset();
    }
    // Every engine reset drops the handlers (registered once, at load time).
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &UIEvents::Reset);
};

}  // namespace SVCore::Events
