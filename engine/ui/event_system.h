#pragma once
// The user-interface event system: the selected control, hit-testing of screen
// positions against the raycast-target graphics of every active canvas, and
// the pointer's presses and clicks on controls.
//
// Once per frame (early in the frame phase) it reads the engine's pointer: a
// press selects the top-most interactable control under the pointer (or clears
// the selection when there is none); a release over the control that was
// pressed clicks it (Button::Press). A press and its release also reach the
// pointer handlers of the element pressed (pointer_handlers.h). Graphics under
// a canvas group that does not block raycasts take no hits. The most recently
// enabled event system is Current(); a destroyed or disabled one stops being
// current.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace Engine {

class GameObject;
class Graphic;

class EventSystem : public Component {
public:
    static constexpr int EXECUTION_ORDER = -10000;
    int ExecutionOrder() const override { return EXECUTION_ORDER; }

    // The event system in use, or nullptr.
    static EventSystem* Current();

    // The selected object (a control pressed last), or nullptr.
    GameObject* CurrentSelectedGameObject() const { return m_selected.Get(); }
    void SetSelectedGameObject(GameObject* object) { m_selected = object; }

    // Raycast-target graphics under a screen position (pixels from the
    // bottom-left corner), top-most first: higher canvas sorting first, then
    // later in drawing order (later siblings draw over earlier ones).
    static std::vector<Graphic*> RaycastAll(const Vector2& screenPosition);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Ref<GameObject> m_selected;
    // The control that the pointer pressed and has not yet released.
    Ref<GameObject> m_pressed;
    // The object whose pointer-down handlers heard that press.
    Ref<GameObject> m_pointerPressed;
};

}  // namespace Engine
