#pragma once
// Class-wide advertising events: an advertisement is about to show, has closed
// (with its location), or failed to show. The advertising module raises them;
// core modules (audio, input gating) listen.

#include <string>

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVAds {

class AdEvents {
public:
    static inline SVCore::Events::Event<> AdStartedShow;
    static inline SVCore::Events::Event<const std::string&> AdShown;
    static inline SVCore::Events::Event<> AdFailedShow;

    static void SendAdStartedShowEvent() { AdStartedShow.Raise(); }
    static void SendAdShownEvent(const std::string& location) { AdShown.Raise(location); }
    static void SendAdFailedShowEvent() { AdFailedShow.Raise(); }

    static void Reset() {
        AdStartedShow.Reset();
        AdShown.Reset();
        AdFailedShow.Reset();
    }
    // Every new run drops the handlers (registered once, at load time).
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &AdEvents::Reset);
};

}  // namespace SVAds
