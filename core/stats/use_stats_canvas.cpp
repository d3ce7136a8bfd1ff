/*
 * Looks up the canvas component once and copies its two sorting numbers out, so callers compare
 * plain values and hold no pointer to it.
 */
#include "core/stats/use_stats_canvas.h"

#include "core/helpers/transform_extensions.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"

namespace SVCore::Stats {

std::optional<CanvasSorting> ReadCanvasSorting(Engine::GameObject* object) {
    const Engine::Canvas* canvas = Utils::GetComponentInSelfOrFirstParent<Engine::Canvas>(object);
    if (canvas == nullptr) return std::nullopt;
    return CanvasSorting{canvas->SortingLayerValue(), canvas->SortingOrder()};
}

}  // namespace SVCore::Stats
