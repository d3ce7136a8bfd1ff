/*
 * Turns pointer callbacks into Input events, with Update as the fallback for a release that
 * OnPointerUp did not get.
 */
#include "template/behaviours/touch_area.h"

#include "engine/input.h"

void TouchArea::OnPointerDown() {
    s_pressed = true;
    SendInputEvent(PressType::DOWN);
}

void TouchArea::OnPointerUp() {
    s_pressed = false;
    SendInputEvent(PressType::UP);
}

void TouchArea::Update() {
    if (!m_workInScreenTransition || !s_pressed || !Engine::Input::GetMouseButtonUp(0)) return;
    // The flag is cleared before the event, so listeners already read Pressed() as false.
    s_pressed = false;
    SendInputEvent(PressType::UP);
    m_workInScreenTransition = false;
}
