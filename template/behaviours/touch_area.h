#pragma once
// TouchArea: a touch surface on a user-interface element. A press on it sets
// s_pressed and raises Input(DOWN); its release clears it and raises
// Input(UP). s_pressed is shared by every touch area. With
// m_workInScreenTransition set, a release of the primary pointer that the
// area does not hear (a screen moved over it) still ends a press in progress,
// once per setting: the watch then clears itself. Subscribing to Input is
// safe from any thread; the rest runs on the main thread.

#include "core/events/event.h"
#include "engine/component.h"
#include "engine/ui/pointer_handlers.h"
#include "platform/reset_hooks.h"

class TouchArea : public Engine::Component, public Engine::IPointerDownHandler, public Engine::IPointerUpHandler {
public:
    enum class PressType { DOWN = 0, UP = 1 };

    static inline SVCore::Events::Event<PressType> Input;
    static bool Pressed() { return s_pressed; }
    static void SendInputEvent(PressType press) { Input.Raise(press); }

    void SetWorkInScreenTransition(bool value) { m_workInScreenTransition = value; }
    bool WorkInScreenTransition() const { return m_workInScreenTransition; }

    void OnPointerDown() override;
    void OnPointerUp() override;

    static void ResetStatics() {
        s_pressed = false;
        Input.Reset();
    }
    static inline const bool s_resetRegistered =
        Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &TouchArea::ResetStatics);

protected:
    void Update() override;

private:
    static inline bool s_pressed = false;
    bool m_workInScreenTransition = false;
};
