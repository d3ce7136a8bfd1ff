#pragma once
// The layout rectangle of a user-interface element, relative to the rectangle
// of its parent element (or of its canvas): anchors (fractions of the parent
// rectangle), a pivot (fraction of its own rectangle), the pivot's offset from
// the anchors' reference point, and the size beyond the anchors' span.
// Rectangles are in canvas units with the origin at the bottom left.

#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
public:
    const Vector2& AnchorMin() const { return m_anchorMin; }
    const Vector2& AnchorMax() const { return m_anchorMax; }
    const Vector2& Pivot() const { return m_pivot; }
    const Vector2& AnchoredPosition() const { return m_anchoredPosition; }
    const Vector2& SizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(const Vector2& v) { m_anchorMin = v; }
    void SetAnchorMax(const Vector2& v) { m_anchorMax = v; }
    void SetPivot(const Vector2& v) { m_pivot = v; }
    void SetAnchoredPosition(const Vector2& v) { m_anchoredPosition = v; }
    void SetSizeDelta(const Vector2& v) { m_sizeDelta = v; }

    // Edge offsets: the lower-left corner's offset from the lower-left anchor,
    // and the upper-right corner's from the upper-right anchor.
    Vector2 OffsetMin() const { return m_anchoredPosition - m_sizeDelta * m_pivot; }
    Vector2 OffsetMax() const { return m_anchoredPosition + m_sizeDelta * (Vector2(1.0f) - m_pivot); }
    void SetOffsetMin(const Vector2& offset);
    void SetOffsetMax(const Vector2& offset);

    // The rectangle within the parent's rectangle.
    Rect LocalRect(const Rect& parent) const;
    // The rectangle in the coordinates of the root canvas: the element on a root
    // canvas spans the canvas; others lie in their parent element's rectangle.
    Rect CanvasRect() const;

private:
    Vector2 m_anchorMin{0.5f};
    Vector2 m_anchorMax{0.5f};
    Vector2 m_pivot{0.5f};
    Vector2 m_anchoredPosition{0.0f};
    Vector2 m_sizeDelta{100.0f};
};

}  // namespace Engine
