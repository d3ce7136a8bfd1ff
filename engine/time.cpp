/*
 * Gives static access to the frame clock's state. Most getters read one field of the state that
 * the clock owns, and setters write to the same state, so a change shows in the next read. Real
 * time is instead asked of the clock on each call.
 */
#include "engine/time.h"

#include "engine/detail/engine_parts.h"
#include "engine/detail/frame_clock.h"

namespace Engine {

namespace {
// The engine's parts are made once and never move: the clock's state is
// looked up once, not through the runtime on every read.
Detail::FrameClock::State& State() {
    static Detail::FrameClock::State& s_state = Detail::Clock().Data();
    return s_state;
}
}  // namespace

float Time::DeltaTime() { return State().deltaTime; }
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::SmoothDeltaTime() { return State().smoothDeltaTime; }
double Time::ScaledTime() { return State().time; }
double Time::UnscaledTime() { return State().unscaledTime; }
double Time::RealtimeSinceStartup() { return Detail::Clock().RealtimeSinceStartup(); }
float Time::TimeScale() { return State().timeScale; }
// Negative scales become 0, so -0.5 stops scaled time instead of running it backwards.
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0.0f ? 0.0f : scale; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
// Zero or negative steps are ignored and the previous length stays, so the step set here is never
// zero.
void Time::SetFixedDeltaTime(float seconds) {
    if (seconds > 0.0f) State().fixedDeltaTime = seconds;
}
double Time::FixedTime() { return State().fixedTime; }
int64_t Time::FrameCount() { return State().frameCount; }
float Time::MaximumDeltaTime() { return State().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f) State().maximumDeltaTime = seconds;
}
bool Time::InFixedStep() { return State().inFixedStep; }

}  // namespace Engine
