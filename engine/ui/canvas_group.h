#pragma once
// A group of user-interface elements shown, faded and switched together: the
// group's object and everything under it. Groups nest: alpha multiplies down
// the tree, and an element takes presses only when every group above it (up
// to one that ignores its parents' groups) is interactable, and takes pointer
// hits only when every such group blocks raycasts. A disabled group counts as
// absent.

#include "engine/component.h"

namespace Engine {

class GameObject;

class CanvasGroup : public Component {
public:
    float Alpha() const { return m_alpha; }
    // Limited to 0..1.
    void SetAlpha(float alpha) { m_alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha); }
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    bool BlocksRaycasts() const { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { m_blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return m_ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { m_ignoreParentGroups = value; }

    // The object's effective state under its groups (the object's own included).
    static bool GroupsAllowInteraction(const GameObject* object);
    static bool GroupsBlockRaycasts(const GameObject* object);
    static float GroupAlpha(const GameObject* object);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
    bool m_ignoreParentGroups = false;
};

}  // namespace Engine
