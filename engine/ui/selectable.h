#pragma once
// A user-interface control that the event system can select (buttons and the
// like). Pressing a control selects it. A control under a canvas group that
// is not interactable (canvas_group.h) takes no presses.

#include "engine/component.h"
#include "engine/ui/canvas_group.h"

namespace Engine {

class Selectable : public Component {
public:
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    // Interactable, enabled, active in the hierarchy and allowed by its canvas groups.
    bool IsInteractable() const {
        return m_interactable && IsActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(GetGameObject());
    }
    // The pointer was pressed and released over this control (the event
    // system calls it); a plain selectable does nothing.
    virtual void OnPointerClick() {}

private:
    bool m_interactable = true;
};

}  // namespace Engine
