#pragma once
// A user-interface control that the event system can select (buttons and the
// like). Pressing a control selects it.

#include "engine/component.h"

namespace Engine {

class Selectable : public Component {
public:
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    // Interactable, enabled and active in the hierarchy.
    bool IsInteractable() const { return m_interactable && IsActiveAndEnabled(); }
    // The pointer was pressed and released over this control (the event
    // system calls it); a plain selectable does nothing.
    virtual void OnPointerClick() {}

private:
    bool m_interactable = true;
};

}  // namespace Engine
