#pragma once
// The consent module's events, each carrying the tracking verdict (canTrack):
// GDPRCanTrackEvent is raised with every verdict, DelayedGDPRCanTrackEvent
// 2.0 s of game time after it (for the advertising module, which starts its
// ad units only once the other modules heard the verdict). Raising is
// synchronous and does nothing without listeners; the lists swap on
// subscribe and unsubscribe (core/events/event.h) and are cleared with the
// service layer's state.

#include "core/events/event.h"

namespace SVGDPR {

class GDPREvents {
public:
    static SVCore::Events::Event<bool>& GDPRCanTrackEvent();
    static SVCore::Events::Event<bool>& DelayedGDPRCanTrackEvent();

    static void SendGDPRCanTrackEvent(bool canTrack);
    static void SendDelayedGDPRCanTrackEvent(bool canTrack);
};

}  // namespace SVGDPR
