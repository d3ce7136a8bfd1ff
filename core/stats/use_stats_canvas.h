#pragma once
// How use statistics read the drawing order of an item under the core
// canvas: the sorting layer's value and the sorting order of the canvas
// component on the item or on its nearest ancestor that has one.

#include <cstdint>
#include <optional>

namespace Engine {
class GameObject;
}

namespace SVCore::Stats {

struct CanvasSorting {
    int32_t layerValue = 0;
    int32_t sortOrder = 0;
};

// None when neither the object nor any ancestor carries a canvas.
std::optional<CanvasSorting> ReadCanvasSorting(Engine::GameObject* object);

}  // namespace SVCore::Stats
