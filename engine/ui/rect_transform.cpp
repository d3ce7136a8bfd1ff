/*
 * Places a rectangle inside its parent's by anchors, offsets and pivot; CanvasRect and ContentRect
 * call each other up the tree until a root canvas supplies its size or the parents run out.
 */
#include "engine/ui/rect_transform.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace Engine {

void RectTransform::SetOffsetMin(const Vector2& offset) {
    // The opposite edge is read before size and position change, so that it stays put: with max 10
    // and pivot 0.5, offset -30 gives size 40 and position -10.
    const Vector2 max = OffsetMax();
    m_sizeDelta = max - offset;
    m_anchoredPosition = offset + m_sizeDelta * m_pivot;
}

void RectTransform::SetOffsetMax(const Vector2& offset) {
    const Vector2 min = OffsetMin();
    m_sizeDelta = offset - min;
    m_anchoredPosition = min + m_sizeDelta * m_pivot;
}

Rect RectTransform::LocalRect(const Rect& parent) const {
    // In a parent from 0 to 100, both anchors at 0.5 with offsets -20 and 20 give 30 to 70.
    const Vector2 lower = parent.Min() + parent.Size() * m_anchorMin;
    const Vector2 upper = parent.Min() + parent.Size() * m_anchorMax;
    const Vector2 min = lower + OffsetMin();
    const Vector2 max = upper + OffsetMax();
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

namespace {

// The rectangle that the children of `t` lay out in.
Rect ContentRect(Transform* t) {
    if (!t) return {};
    GameObject* object = t->GetGameObject();
    if (Canvas* canvas = object->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
        const Vector2 size = canvas->RectSize();
        return {0.0f, 0.0f, size.x, size.y};
    }
    if (RectTransform* rect = object->GetComponent<RectTransform>()) return rect->CanvasRect();
    return ContentRect(t->Parent());
}

}  // namespace

Rect RectTransform::CanvasRect() const {
    Transform* own = GetTransform();
    // On a root canvas the canvas size is used, whatever the anchors say.
    if (Canvas* canvas = GetGameObject()->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return ContentRect(own);
    return LocalRect(ContentRect(own->Parent()));
}

}  // namespace Engine
