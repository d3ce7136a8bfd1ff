#pragma once
// Class-wide advertising events: an advertisement is about to show, has closed
// (with its location), or failed to show. The advertising module raises them;
// core modules (audio, input gating) listen.

#include <string>

#include "core/events/event.h"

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
};

}  // namespace SVAds
