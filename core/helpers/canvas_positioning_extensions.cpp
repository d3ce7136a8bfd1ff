/*
 * Brings points from different spaces to one canvas-centred position. World points go through a
 * camera and screen points through a division by the screen size; both then pass through
 * ViewportToCanvasPosition, which does the centring and scaling. The random world point goes the
 * other way, from viewport to world, and involves no canvas.
 */
#include "core/helpers/canvas_positioning_extensions.h"

#include "engine/camera.h"
#include "engine/random.h"
#include "engine/ui/canvas.h"
#include "platform/device/device_info.h"

namespace SVCore::Utils {

using Engine::Vector3;

Vector3 CanvasPositioningExtensions::WorldToCanvasPosition(const Engine::Canvas* canvas, const Vector3& worldPosition,
                                                           const Engine::Camera* camera) {
    // A destroyed camera is treated like a missing one and falls back to the main camera.
    if (!camera || !camera->IsAlive()) camera = Engine::Camera::Main();
    if (!camera || !canvas) return Vector3(0.0f);
    return ViewportToCanvasPosition(canvas, camera->WorldToViewportPoint(worldPosition));
}

Vector3 CanvasPositioningExtensions::ViewportToCanvasPosition(const Engine::Canvas* canvas,
                                                              const Vector3& viewportPosition) {
    if (!canvas || !canvas->IsAlive()) return Vector3(0.0f);
    Engine::Vector2 size = canvas->RectSize();
    // On an 800 by 600 canvas, viewport (0.75, 0.25) gives (200, -150), and (0.5, 0.5) gives the
    // centre.
    return Vector3((viewportPosition.x - 0.5f) * size.x, (viewportPosition.y - 0.5f) * size.y, 0.0f);
}

Vector3 CanvasPositioningExtensions::ScreenToCanvasPosition(const Engine::Canvas* canvas, const Vector3& screenPosition) {
    float w = static_cast<float>(Platform::DeviceInfo::ScreenWidth());
    float h = static_cast<float>(Platform::DeviceInfo::ScreenHeight());
    // A screen dimension of zero yields viewport 0 on that axis instead of a division by zero,
    // which lands on the canvas's negative edge.
    Vector3 viewport(w > 0.0f ? screenPosition.x / w : 0.0f, h > 0.0f ? screenPosition.y / h : 0.0f, 0.0f);
    return ViewportToCanvasPosition(canvas, viewport);
}

Vector3 CanvasPositioningExtensions::GetRandomVisableWorldPoint(float zPos) {
    Engine::Camera* camera = Engine::Camera::Main();
    if (!camera) return Vector3(0.0f, 0.0f, zPos);
    float x = Engine::Random::Value();
    float y = Engine::Random::Value();
    Vector3 p = camera->ViewportToWorldPoint(Vector3(x, y, 0.0f));
    // Replaced after the conversion, so zPos has no influence on x and y.
    p.z = zPos;
    return p;
}

}  // namespace SVCore::Utils
