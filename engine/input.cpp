/*
 * Queues raw pointer, finger and back-key events and turns them into state that holds for one
 * frame. The feeding functions only store; Sample applies the queue, sets the held and edge flags
 * and rebuilds the touch list, and the getters read the result. Between two samples the answers
 * therefore change only through a reset. Everything shares one static InputState without a lock,
 * so feeding, sampling and reading must not overlap on different threads.
 */
#include "engine/input.h"
#include "platform/reset_hooks.h"

#include <algorithm>

namespace Engine {

namespace {

enum class EventKind { Down, Move, Up };

struct RawEvent {
    EventKind kind;
    int id;  // -1: the pointer
    Vector2 position;
};

// An ended finger stays in the list until the next Sample, so that its release can be read for one
// frame. previous is where the finger was when the current sample began.
struct FingerState {
    int id;
    Vector2 position;
    Vector2 previous;
    bool down;
    bool began;
    bool ended;
};

struct InputState {
    std::vector<RawEvent> events;
    std::vector<RawEvent> remaining;  // scratch, kept to avoid per-frame allocation
    std::vector<int> edged;
    bool backPending = false;

    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
    Vector2 pointerPosition{0.0f};

    std::vector<FingerState> fingers;
    std::vector<Touch> touches;
    bool backDown = false;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
InputState& S() {
    static InputState s_state;
    return s_state;
}

// The pointer goes into the fingers vector: adding or erasing a finger may invalidate it, so don't
// keep it.
FingerState* FindFinger(int id) {
    for (auto& f : S().fingers)
        if (f.id == id) return &f;
    return nullptr;
}

}  // namespace

bool Input::GetPointer() { return S().pointerHeld; }
bool Input::GetPointerDown() { return S().pointerDown; }
bool Input::GetPointerUp() { return S().pointerUp; }
Vector2 Input::PointerPosition() { return S().pointerPosition; }
int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    // The default Touch has finger id 0 and phase Began, so it looks like a real one; compare the
    // index with TouchCount first.
    if (index < 0 || index >= TouchCount()) return Touch{};
    return S().touches[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::Touches() { return S().touches; }
bool Input::BackKeyDown() { return S().backDown; }

bool Input::GetMouseButton(int button) {
    if (button == 0) return S().pointerHeld;
    // A finger with id 0 shows up among the touches but not here, since button 0 means the
    // pointer. Negative buttons answer false.
    const FingerState* f = button > 0 ? FindFinger(button) : nullptr;
    return f && f->down;
}

bool Input::GetMouseButtonDown(int button) {
    if (button == 0) return S().pointerDown;
    const FingerState* f = button > 0 ? FindFinger(button) : nullptr;
    return f && f->began;
}

bool Input::GetMouseButtonUp(int button) {
    if (button == 0) return S().pointerUp;
    const FingerState* f = button > 0 ? FindFinger(button) : nullptr;
    return f && f->ended;
}

// The pointer position and a pending back key are kept. A release that arrives later finds nothing
// held and makes no edge.
void Input::ResetInputAxes() {
    InputState& s = S();
    s.events.clear();
    s.pointerHeld = false;
    s.pointerDown = false;
    s.pointerUp = false;
    s.fingers.clear();
    s.touches.clear();
}

void Input::PointerDown(const Vector2& p) { S().events.push_back({EventKind::Down, -1, p}); }
void Input::PointerMove(const Vector2& p) { S().events.push_back({EventKind::Move, -1, p}); }
void Input::PointerUp(const Vector2& p) { S().events.push_back({EventKind::Up, -1, p}); }
void Input::FingerDown(int id, const Vector2& p) { S().events.push_back({EventKind::Down, id, p}); }
void Input::FingerMove(int id, const Vector2& p) { S().events.push_back({EventKind::Move, id, p}); }
void Input::FingerUp(int id, const Vector2& p) { S().events.push_back({EventKind::Up, id, p}); }
void Input::PressBack() { S().backPending = true; }

void Input::Sample() {
    InputState& s = S();
    // A frame with no input and none before it changes nothing.
    if (s.events.empty() && s.fingers.empty() && s.touches.empty() && !s.backPending && !s.backDown &&
        !s.pointerDown && !s.pointerUp)
        return;
    // Edges last one frame. The early return tests them as well, so a frame without events still
    // gets here to clear them.
    s.pointerDown = false;
    s.pointerUp = false;
    s.backDown = s.backPending;
    s.backPending = false;
    // Fingers that ended last frame are gone now.
    std::erase_if(s.fingers, [](const FingerState& f) { return f.ended; });
    for (auto& f : s.fingers) {
        // Taken once, before the events, so the delta covers all moves of the frame: 10 to 12 to
        // 15 gives 5.
        f.previous = f.position;
        f.began = false;
    }

    // Ids that already had a press or release this frame.
    s.edged.clear();
    s.remaining.clear();
    bool blocked = false;
    // Down, Up, Down of finger 3 in one queue takes three frames: the first Down is applied, the
    // Up waits for the second frame and the last Down for the third, when the ended finger has
    // been erased.
    for (const RawEvent& e : s.events) {
        bool edgedAlready = std::find(s.edged.begin(), s.edged.end(), e.id) != s.edged.end();
        // Once one event is held back, all later ones wait too, even moves and events of other
        // ids.
        if (blocked || (edgedAlready && e.kind != EventKind::Move)) {
            s.remaining.push_back(e);
            blocked = true;  // keep later events in order
            continue;
        }
        if (e.id < 0) {
            s.pointerPosition = e.position;
            // A repeated Down while held, or an Up while not held, still moves the pointer but is
            // no edge and does not hold back later events.
            if (e.kind == EventKind::Down && !s.pointerHeld) {
                s.pointerHeld = true;
                s.pointerDown = true;
                s.edged.push_back(e.id);
            } else if (e.kind == EventKind::Up && s.pointerHeld) {
                s.pointerHeld = false;
                s.pointerUp = true;
                s.edged.push_back(e.id);
            }
            continue;
        }
        FingerState* f = FindFinger(e.id);
        if (e.kind == EventKind::Down) {
            // A Down for a finger already tracked is ignored, position included.
            if (!f) {
                s.fingers.push_back({e.id, e.position, e.position, true, true, false});
                s.edged.push_back(e.id);
            }
        } else if (f) {
            // Moves and releases of unknown fingers are dropped; a known finger also takes the
            // position of its release.
            f->position = e.position;
            if (e.kind == EventKind::Up) {
                f->ended = true;
                f->down = false;
                s.edged.push_back(e.id);
            }
        }
    }
    // Waiting events now stand ahead of those fed next. The applied ones land in the scratch list,
    // which is cleared in the next pass.
    s.events.swap(s.remaining);

    s.touches.clear();
    for (auto& f : s.fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        // A finger that just began reports no delta, even if it moved after its Down in the same
        // frame.
        t.deltaPosition = f.began ? Vector2(0.0f) : f.position - f.previous;
        if (f.ended) t.phase = TouchPhase::Ended;
        else if (f.began) t.phase = TouchPhase::Began;
        else if (t.deltaPosition != Vector2(0.0f)) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
        s.touches.push_back(t);
    }
}

// Unlike ResetInputAxes, this also drops the back key and the pointer position.
void Input::Reset() { S() = InputState{}; }

namespace {
// The constant exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool s_resetRegistered = Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Engine, &Input::Reset);
}

}  // namespace Engine
