#pragma once
// Per-frame pointer, finger and back-key state. A front end or a test feeds
// raw events between frames; the engine samples them at the start of each
// frame. At most one press or release per pointer or finger is applied per
// frame; later ones wait for the next frame, so a quick tap is never lost.

#include <vector>

#include "engine/math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Frame state.
    static bool GetPointer();      // held this frame
    static bool GetPointerDown();  // pressed this frame
    static bool GetPointerUp();    // released this frame
    static Vector2 PointerPosition();
    static int TouchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    static bool BackKeyDown();
    // Pointer buttons by index: 0 is the pointer (the primary touch), n >= 1
    // the finger with id n. Held, pressed this frame, released this frame.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // Feeding (applied at the next frame start).
    static void PointerDown(const Vector2& position);
    static void PointerMove(const Vector2& position);
    static void PointerUp(const Vector2& position);
    static void FingerDown(int fingerId, const Vector2& position);
    static void FingerMove(int fingerId, const Vector2& position);
    static void FingerUp(int fingerId, const Vector2& position);
    static void PressBack();

    static void Sample();  // called by the engine at frame start
    // Forgets every held pointer and finger and every event not yet applied:
    // a touch held before the reset does not carry on after it.
    static void ResetInputAxes();
    static void Reset();
};

}  // namespace Engine
