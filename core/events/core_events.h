#pragma once
// Class-wide events of the core: back button, pop-up shown and closed, the two
// priority levels of application pause and quit, and new play recorded.

#include "core/events/event.h"
#include "platform/reset_hooks.h"

namespace SVUserInterface {
class PopUpBase;
}

namespace SVCore::Events {

class CoreEvents {
public:
    static inline Event<> SystemBackPressed;
    static inline Event<SVUserInterface::PopUpBase*> PopupShown;
    static inline Event<SVUserInterface::PopUpBase*> PopupClosed;
    static inline Event<bool> highPriorityOnApplicationPause;
    static inline Event<bool> lowPriorityOnApplicationPause;
    static inline Event<> highPriorityOnApplicationQuit;
    static inline Event<> lowPriorityOnApplicationQuit;
    static inline Event<> newPlayRecorded;

    static void SendSystemBackPressedEvent() { SystemBackPressed.Raise(); }
    static void SendPopupShownEvent(SVUserInterface::PopUpBase* popup) { PopupShown.Raise(popup); }
    static void SendPopupClosedEvent(SVUserInterface::PopUpBase* popup) { PopupClosed.Raise(popup); }
    static void SendHighPriorityOnApplicationPauseEvent(bool paused) { highPriorityOnApplicationPause.Raise(paused); }
    static void SendLowPriorityOnApplicationPauseEvent(bool paused) { lowPriorityOnApplicationPause.Raise(paused); }
    static void SendHighPriorityOnApplicationQuitEvent() { highPriorityOnApplicationQuit.Raise(); }
    static void SendLowPriorityOnApplicationQuitEvent() { lowPriorityOnApplicationQuit.Raise(); }
    static void SendNewPlayRecordedEvent() { newPlayRecorded.Raise(); }

    // Drops every handler of every event (test fixtures).
    static void Reset() {
        SystemBackPressed.Reset();
        PopupShown.Reset();
        PopupClosed.Reset();
        highPriorityOnApplicationPause.Reset();
        lowPriorityOnApplicationPause.Reset();
        highPriorityOnApplicationQuit.Reset();
        lowPriorityOnApplicationQuit.Reset();
        newPlayRecorded.Reset();
    }
    // Every engine reset drops the handlers (registered once, at load time).
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &CoreEvents::Reset);
};

}  // namespace SVCore::Events
