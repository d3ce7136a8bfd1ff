#pragma once
// Base of the drawn user-interface elements (images, texts). Headless: it
// keeps what would be drawn so that tests can read it. A graphic that is a
// raycast target takes pointer hits inside its rectangle (see EventSystem).

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

class Graphic : public Component {
public:
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }

    // Whether a point in root-canvas coordinates hits this element: inside its
    // rectangle (RectTransform on the same object; none means no hit).
    virtual bool Raycast(const Vector2& canvasPoint) const;

private:
    Color m_color = Color::White();
    bool m_raycastTarget = true;
};

}  // namespace Engine
