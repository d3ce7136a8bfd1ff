/*
 * Chooses the background at Start and insets the canvas's rectangle by the safe area, which has no
 * effect until Start has found the rectangle and is repeated when children change.
 */
#include "core/ui/stelvo_canvas.h"

#include "engine/game_object.h"
#include "platform/device/device_info.h"

namespace SVCore::UI {

void StelvoCanvas::Start() {
    if (Engine::Canvas* canvas = m_canvas.Get()) m_rect = canvas->GetGameObject()->GetComponent<Engine::RectTransform>();
    if (Engine::Image* background = m_backgroundImage.Get()) {
        if (!m_bgSprite.empty()) background->SetSprite(m_bgSprite);
        else background->GetGameObject()->SetActive(false);
    }
    UpdateSafeArea();
}

void StelvoCanvas::UpdateSafeArea() {
    Engine::RectTransform* rect = m_rect.Get();
    if (!rect) return;
    rect->SetAnchorMin(Engine::Vector2(0.0f, 0.0f));
    rect->SetAnchorMax(Engine::Vector2(1.0f, 1.0f));
    const float height = rect->CanvasRect().height;
    const float screenHeight = static_cast<float>(Platform::DeviceInfo::ScreenHeight());
    float bottom = 0.0f;
    float top = 0.0f;
    if (screenHeight != 0.0f) {
        const auto area = Platform::DeviceInfo::SafeArea();
        // Converts screen pixels to canvas units. With a 2000-pixel screen, a canvas height of
        // 1000 and a safe area 1800 high from y 100, bottom is 50 and top is 950 - 1000 = -50.
        bottom = area.y / screenHeight * height;
        top = (area.y + area.height) / screenHeight * height - height;
    }
    if (m_useBottomSafeArea) rect->SetOffsetMin(Engine::Vector2(0.0f, bottom));
    if (m_useTopSafeArea) rect->SetOffsetMax(Engine::Vector2(0.0f, top));
}

}  // namespace SVCore::UI
