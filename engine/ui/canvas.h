#pragma once
// A user-interface canvas: the root of a tree of interface elements, with a
// rectangle size (in canvas units) and its place in the drawing order
// (sorting layer value, then sorting order; higher draws on top). Without a
// size of its own the rectangle is the screen in pixels divided by the scale
// factor.

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

class Canvas : public Component {
public:
    Vector2 RectSize() const;
    void SetRectSize(const Vector2& size) { m_size = size; }
    void ResetRectSize() { m_size.reset(); }
    float ScaleFactor() const { return m_scaleFactor; }
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }

    // Position of the sorting layer in the project's sorting-layer list.
    int SortingLayerValue() const { return m_sortingLayerValue; }
    void SetSortingLayerValue(int value) { m_sortingLayerValue = value; }
    const std::string& SortingLayerName() const { return m_sortingLayerName; }
    void SetSortingLayerName(std::string name) { m_sortingLayerName = std::move(name); }
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }

    // True when no ancestor carries a canvas.
    bool IsRootCanvas() const;
    // The outermost canvas above (or this one).
    Canvas* RootCanvas();

private:
    std::optional<Vector2> m_size;
    float m_scaleFactor = 1.0f;
    int m_sortingLayerValue = 0;
    std::string m_sortingLayerName = "Default";
    int m_sortingOrder = 0;
};

}  // namespace Engine
