/*
 * Advances scaled and unscaled game time by the frame length passed in, and measures real time
 * separately on a replaceable clock.
 */
#include "engine/detail/frame_clock.h"

#include <chrono>

namespace Engine::Detail {

namespace {
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FrameClock::FrameClock() { Restart(); }

void FrameClock::Restart() {
    m_state = State{};
    m_realClock = {};
    m_state.realtimeStart = RealNow();
}

void FrameClock::BeginFrame(float unscaledSeconds) {
    const float dt = unscaledSeconds > 0.0f ? unscaledSeconds : 0.0f;
    m_state.frameCount++;
    m_state.unscaledDeltaTime = dt;
    // At timeScale 0.5 a frame of 0.02 s adds 0.01 to time but 0.02 to unscaledTime.
    m_state.deltaTime = dt * m_state.timeScale;
    m_state.unscaledTime += dt;
    m_state.time += m_state.deltaTime;
    // An exponential average of the scaled frame time, seeded by the first frame.
    m_state.smoothDeltaTime = m_state.frameCount == 1
                                  ? m_state.deltaTime
                                  : m_state.smoothDeltaTime + (m_state.deltaTime - m_state.smoothDeltaTime) * SMOOTHING;
}

double FrameClock::RealNow() const { return m_realClock ? m_realClock() : SteadySeconds(); }

void FrameClock::SetRealtimeClock(std::function<double()> clock) {
    const double current = m_state.frameCount > 0 ? RealtimeSinceStartup() : 0.0;
    m_realClock = std::move(clock);
    // Moves the start so that elapsed time carries on: with 12 s elapsed and a new clock reading
    // 100, the start becomes 88.
    m_state.realtimeStart = RealNow() - current;
}

}  // namespace Engine::Detail
