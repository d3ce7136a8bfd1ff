#include "core/stats/use_stats_canvas.h"

namespace SVCore::Stats {

std::optional<CanvasSorting> ReadCanvasSorting(Engine::GameObject* object) {
    (void)object;
    return std::nullopt;
}

}  // namespace SVCore::Stats
