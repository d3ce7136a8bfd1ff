/*
 * Converts points between world, viewport and screen space, and builds rays from them. World
 * conversions pass through the camera's local space, where z is the depth and the view's half
 * height and half width at that depth scale y and x. Screen conversions apply the viewport
 * rectangle's offset and pixel size, and the world-to-screen pair chains both steps. Nothing is
 * cached, so each call uses the current transform, projection and screen size.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "platform/device/device_info.h"

namespace Engine {

namespace {

// Distances closer to the camera plane than this are treated as this close,
// so that a point in the camera's own plane gives a large but finite answer.
constexpr float MIN_DEPTH = 1e-6f;

}  // namespace

Camera* Camera::Main() {
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->GetGameObject()->CompareTag(MAIN_CAMERA_TAG)) return c;
    return nullptr;
}

int Camera::PixelWidth() const {
    return static_cast<int>(std::lround(Platform::DeviceInfo::ScreenWidth() * m_viewportRect.width));
}
int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(Platform::DeviceInfo::ScreenHeight() * m_viewportRect.height));
}

void Camera::SetViewportRect(const Rect& rect) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    // The edges are limited rather than the size: x -0.25 with width 0.5 gives edges 0 and 0.25,
    // hence width 0.25. A rectangle wholly off the screen ends up with no area.
    const float x0 = unit(rect.x), y0 = unit(rect.y);
    const float x1 = unit(rect.x + rect.width), y1 = unit(rect.y + rect.height);
    m_viewportRect = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float Camera::Aspect() const {
    if (m_aspect) return *m_aspect;
    // A viewport without height answers 1, which avoids a division by zero.
    int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform* t = GetTransform();
    Vector3 local = glm::inverse(t->Rotation()) * (world - t->Position());
    float halfHeight;
    if (m_orthographic) {
        halfHeight = m_orthographicSize;
    } else {
        // Only the divisor is limited; the returned z stays exact. Behind the camera the depth is
        // negative, so x and y come out mirrored, and ViewportToWorldPoint with the same z undoes
        // that.
        float depth = std::abs(local.z) < MIN_DEPTH ? std::copysign(MIN_DEPTH, local.z) : local.z;
        halfHeight = depth * std::tan(glm::radians(m_fieldOfView) * 0.5f);
    }
    float halfWidth = halfHeight * Aspect();
    // With a 90 degree field of view, aspect 1 and depth 10, both halves are 10, so local x 5 maps
    // to 0.75.
    return Vector3(0.5f + 0.5f * local.x / halfWidth, 0.5f + 0.5f * local.y / halfHeight, local.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform* t = GetTransform();
    // In perspective the extent shrinks with z, so at z 0 every viewport point lands on the
    // camera's position.
    float halfHeight = m_orthographic ? m_orthographicSize : viewport.z * std::tan(glm::radians(m_fieldOfView) * 0.5f);
    float halfWidth = halfHeight * Aspect();
    Vector3 local((viewport.x - 0.5f) * 2.0f * halfWidth, (viewport.y - 0.5f) * 2.0f * halfHeight, viewport.z);
    return t->Position() + t->Rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    float w = static_cast<float>(PixelWidth());
    float h = static_cast<float>(PixelHeight());
    // For a rectangle over the right half of an 800 pixel wide screen, x 600 becomes 200, and 200
    // / 400 gives 0.5.
    float x = screen.x - m_viewportRect.x * static_cast<float>(Platform::DeviceInfo::ScreenWidth());
    float y = screen.y - m_viewportRect.y * static_cast<float>(Platform::DeviceInfo::ScreenHeight());
    return Vector3(w > 0.0f ? x / w : 0.0f, h > 0.0f ? y / h : 0.0f, screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return Vector3(m_viewportRect.x * static_cast<float>(Platform::DeviceInfo::ScreenWidth()) +
                       viewport.x * static_cast<float>(PixelWidth()),
                   m_viewportRect.y * static_cast<float>(Platform::DeviceInfo::ScreenHeight()) +
                       viewport.y * static_cast<float>(PixelHeight()),
                   viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    Vector3 nearPoint = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, m_near));
    // Orthographic rays are parallel and differ only in origin. Perspective rays fan out from the
    // camera, their direction being the offset to the near point, so the near distance must not be
    // 0.
    if (m_orthographic) return Ray(nearPoint, GetTransform()->Forward());
    return Ray(nearPoint, nearPoint - GetTransform()->Position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace Engine
