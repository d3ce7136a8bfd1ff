/*
 * Tests a point against the rectangle of the object's RectTransform, with both in root-canvas
 * coordinates.
 */
#include "engine/ui/graphic.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

bool Graphic::Raycast(const Vector2& canvasPoint) const {
    const RectTransform* rect = GetGameObject()->GetComponent<RectTransform>();
    return rect && rect->CanvasRect().Contains(canvasPoint);
}

}  // namespace Engine
