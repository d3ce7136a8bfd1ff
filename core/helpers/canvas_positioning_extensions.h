#pragma once
// Conversions from world, viewport and screen points to positions on a
// user-interface canvas, relative to the canvas centre (z always 0).

#include "engine/math.h"

namespace Engine {
class Camera;
class Canvas;
}  // namespace Engine

namespace SVCore::Utils {

class CanvasPositioningExtensions {
public:
    // The world point projected by `camera` (the main camera when none) and
    // placed on the canvas; the zero vector when there is no camera or canvas.
    static Engine::Vector3 WorldToCanvasPosition(const Engine::Canvas* canvas, const Engine::Vector3& worldPosition,
                                                 const Engine::Camera* camera = nullptr);
    // (viewport - (0.5, 0.5, 0)) scaled by the canvas's rectangle size.
    static Engine::Vector3 ViewportToCanvasPosition(const Engine::Canvas* canvas,
                                                    const Engine::Vector3& viewportPosition);
    // The screen point (pixels) as a viewport point, then on the canvas.
    static Engine::Vector3 ScreenToCanvasPosition(const Engine::Canvas* canvas, const Engine::Vector3& screenPosition);
    // The main camera's world point for a random viewport point at depth 0,
    // with its z replaced by zPos; (0, 0, zPos) without a main camera.
    static Engine::Vector3 GetRandomVisableWorldPoint(float zPos = 0.0f);
};

}  // namespace SVCore::Utils
