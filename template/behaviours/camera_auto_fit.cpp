/*
 * Computes once, at start, a centred viewport in shares of the screen.
 */
#include "template/behaviours/camera_auto_fit.h"

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "platform/device/device_info.h"

void CameraAutoFit::Start() {
    Engine::Camera* camera = GetComponent<Engine::Camera>();
    const int width = Platform::DeviceInfo::ScreenWidth();
    const int height = Platform::DeviceInfo::ScreenHeight();
    if (!camera || width <= 0 || height <= 0) {
        Engine::Log::Warning("CameraAutoFit needs a camera on its object and a screen");
        return;
    }
    const float ratio = (static_cast<float>(width) / static_cast<float>(height)) / TARGET_ASPECT;
    // At 1080 by 2400 the ratio is 0.45 / 0.561 = 0.802: full width, height 0.802, and a band of
    // 0.099 above and below.
    if (ratio < 1.0f) {
        camera->SetViewportRect(Engine::Rect{0.0f, (1.0f - ratio) * 0.5f, 1.0f, ratio});
    } else {
        // At 1536 by 2048 the ratio is 1.337, so the width share is 0.748 with 0.126 left free on
        // each side.
        const float widthShare = 1.0f / ratio;
        camera->SetViewportRect(Engine::Rect{(1.0f - widthShare) * 0.5f, 0.0f, widthShare, 1.0f});
    }
}
