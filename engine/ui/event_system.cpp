/*
 * Finds the graphics under the pointer and turns presses and releases into selection, handler
 * calls and clicks. A press is hit-tested once, and the control and the handler object it reached
 * are remembered. A release goes to that handler object first, then a second hit test decides
 * whether the control is clicked. Both are kept as references that read as none after destruction,
 * since an object may be gone by the time of the release.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handlers.h"

namespace Engine {

namespace {

// The event system in use; reads as none once it is destroyed.
Ref<EventSystem> s_current;

// The interactable control on the object or its nearest ancestor with one.
Selectable* ControlAt(GameObject* object) {
    // The nearest control decides even when it is not interactable: a disabled button inside
    // another control gives none, not the outer control.
    for (Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent())
        if (auto* control = t->GetGameObject()->GetComponent<Selectable>()) return control->IsInteractable() ? control : nullptr;
    return nullptr;
}

// The object, from `object` up, that has a pointer-down handler.
GameObject* PointerDownTarget(GameObject* object) {
    for (Transform* t = object ? object->GetTransform() : nullptr; t; t = t->Parent())
        if (t->GetGameObject()->GetComponent<IPointerDownHandler>()) return t->GetGameObject();
    return nullptr;
}

struct Hit {
    Graphic* graphic;
    int sortingLayer;
    int sortingOrder;
    std::vector<int> drawPath;  // sibling indices from the scene root down
};

}  // namespace

EventSystem* EventSystem::Current() { return s_current.Get(); }

void EventSystem::OnEnable() { s_current = this; }

void EventSystem::OnDisable() {
    // Disabling an older system must not clear a newer one that has taken over.
    if (s_current.Get() == this) s_current.Reset();
}

std::vector<Graphic*> EventSystem::RaycastAll(const Vector2& screenPosition) {
    std::vector<Hit> hits;
    for (Graphic* graphic : FindObjectsOfType<Graphic>()) {
        if (!graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
        if (!CanvasGroup::GroupsBlockRaycasts(graphic->GetGameObject())) continue;
        Canvas* nearest = nullptr;
        Canvas* root = nullptr;
        std::vector<int> path;
        for (Transform* t = graphic->GetTransform(); t; t = t->Parent()) {
            path.push_back(t->GetSiblingIndex());
            // Going upwards, the first active canvas is the nearest and the last one found is the
            // outermost; sorting is taken from the nearest, the scale from the outermost.
            if (auto* c = t->GetGameObject()->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
                if (!nearest) nearest = c;
                root = c;
            }
        }
        if (!root) continue;
        const float scale = root->ScaleFactor() > 0.0f ? root->ScaleFactor() : 1.0f;
        if (!graphic->Raycast(screenPosition / scale)) continue;
        std::reverse(path.begin(), path.end());
        hits.push_back({graphic, nearest->SortingLayerValue(), nearest->SortingOrder(), std::move(path)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        // Paths compare index by index from the root, so a later sibling comes first and a child
        // comes before its parent: {0, 2, 1} is greater than {0, 2}.
        return a.drawPath > b.drawPath;
    });
    std::vector<Graphic*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(h.graphic);
    return out;
}

void EventSystem::Update() {
    if (Input::GetPointerDown()) {
        const auto hits = RaycastAll(Input::PointerPosition());
        // Only the top-most hit counts, so a graphic drawn over a button without being its
        // descendant keeps the press from it.
        Selectable* control = hits.empty() ? nullptr : ControlAt(hits.front()->GetGameObject());
        GameObject* object = control ? control->GetGameObject() : nullptr;
        m_selected = object;
        m_pressed = object;
        GameObject* target = hits.empty() ? nullptr : PointerDownTarget(hits.front()->GetGameObject());
        m_pointerPressed = target;
        if (target)
            for (IPointerDownHandler* handler : target->GetComponents<IPointerDownHandler>()) handler->OnPointerDown();
    }
    if (Input::GetPointerUp()) {
        if (GameObject* target = m_pointerPressed.Get()) {
            m_pointerPressed.Reset();
            for (IPointerUpHandler* handler : target->GetComponents<IPointerUpHandler>()) handler->OnPointerUp();
        }
        GameObject* pressed = m_pressed.Get();
        m_pressed.Reset();
        if (!pressed) return;
        const auto hits = RaycastAll(Input::PointerPosition());
        Selectable* control = hits.empty() ? nullptr : ControlAt(hits.front()->GetGameObject());
        // Press and release must meet on the same object; sliding off before letting go gives no
        // click.
        if (control && control->GetGameObject() == pressed) control->OnPointerClick();
    }
}

}  // namespace Engine
