#pragma once
// What a component implements to hear the pointer on its user-interface
// element. The event system (event_system.h) sends a press to the nearest
// object, from the top-most raycast-target graphic under the pointer up
// through its ancestors, that has a pointer-down handler, and the release of
// that press to the same object's pointer-up handlers, wherever the pointer
// is then (also when the object has become inactive meanwhile, not when it
// was destroyed). Every handler component of that object hears it.

namespace Engine {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown() = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp() = 0;
};

}  // namespace Engine
