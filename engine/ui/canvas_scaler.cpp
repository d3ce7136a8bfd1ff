/*
 * Computes a scale factor from the screen size and passes it to the canvas on the same object, if
 * there is one.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "platform/device/device_info.h"

namespace Engine {

float CanvasScaler::ComputeScaleFactor() const {
    if (m_mode == ScaleMode::ConstantPixelSize) return m_constantScale;
    const float width = static_cast<float>(Platform::DeviceInfo::ScreenWidth());
    const float height = static_cast<float>(Platform::DeviceInfo::ScreenHeight());
    // The logarithms below need positive ratios.
    if (width <= 0.0f || height <= 0.0f || m_referenceResolution.x <= 0.0f || m_referenceResolution.y <= 0.0f)
        return 1.0f;
    const float match = std::clamp(m_match, 0.0f, 1.0f);
    const float logWidth = std::log2(width / m_referenceResolution.x);
    const float logHeight = std::log2(height / m_referenceResolution.y);
    // Blending logarithms lets doubling and halving cancel out: at match 0.5, ratios 2 and 0.5
    // have logs 1 and -1, which blend to 0 and give factor 1.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

void CanvasScaler::Apply() {
    if (Canvas* canvas = GetGameObject()->GetComponent<Canvas>()) canvas->SetScaleFactor(ComputeScaleFactor());
}

}  // namespace Engine
