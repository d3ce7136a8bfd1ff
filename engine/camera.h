#pragma once
// A camera: perspective (vertical field of view in degrees) or orthographic
// (half height in world units), with near and far planes, looking along its
// Transform's forward axis (Z) with Y up. The aspect ratio is the screen's
// (platform device facts) unless one is set. Viewport points run from (0, 0)
// at the bottom left to (1, 1) at the top right; their z is the distance in
// front of the camera along its forward axis. Screen points are viewport
// points are the camera's viewport rectangle on the screen (normalised screen
// units, the whole screen by default) scaled to pixels: a camera drawing into
// part of the screen has that part's pixel size and aspect.

#include <cstdint>
#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/geometry.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

class Camera : public Component {
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    // The first-created active and enabled camera whose object is tagged
    // "MainCamera"; nullptr when there is none.
    static Camera* Main();

    float FieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    float NearClipPlane() const { return m_near; }
    void SetNearClipPlane(float distance) { m_near = distance; }
    float FarClipPlane() const { return m_far; }
    void SetFarClipPlane(float distance) { m_far = distance; }
    bool Orthographic() const { return m_orthographic; }
    void SetOrthographic(bool orthographic) { m_orthographic = orthographic; }
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float halfHeight) { m_orthographicSize = halfHeight; }

    // Layers the camera draws; every layer when created.
    int32_t CullingMask() const { return m_cullingMask; }
    void SetCullingMask(int32_t mask) { m_cullingMask = mask; }
    bool Draws(int layer) const { return layer >= 0 && layer < 32 && ((static_cast<uint32_t>(m_cullingMask) >> layer) & 1u); }

    // Width over height: the set value, else the screen's.
    float Aspect() const;
    void SetAspect(float aspect) { m_aspect = aspect; }
    void ResetAspect() { m_aspect.reset(); }
    // The viewport rectangle's size in pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    // The part of the screen drawn into, from (0, 0) at the bottom left to
    // (1, 1) at the top right; set values are limited to the screen.
    const Rect& ViewportRect() const { return m_viewportRect; }
    void SetViewportRect(const Rect& rect);

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // The ray from the camera through the viewport point (from the near plane).
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;

private:
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    std::optional<float> m_aspect;
    int32_t m_cullingMask = -1;
    Rect m_viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace Engine
