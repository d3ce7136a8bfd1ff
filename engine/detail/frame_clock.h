#pragma once
// Engine-internal: the frame time of the running engine (time.h is its
// public face). Totals are doubles (seconds), deltas floats. The real clock
// is injectable; by default it is the steady clock.

#include <cstdint>
#include <functional>

#include "engine/detail/internal_only.h"

namespace Engine::Detail {

class FrameClock {
public:
    struct State {
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        double time = 0.0;
        double unscaledTime = 0.0;
        double fixedTime = 0.0;
        float timeScale = 1.0f;
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 1.0f / 3.0f;
        int64_t frameCount = 0;
        double realtimeStart = 0.0;
        bool inFixedStep = false;
        float fixedAccumulator = 0.0f;
        float smoothDeltaTime = 0.0f;
    };
    // Weight of the newest frame in the smoothed frame time.
    static constexpr float SMOOTHING = 0.2f;

    // Zero time, frame 0, on the steady clock.
    FrameClock();
    // Back to a fresh clock (as constructed).
    void Restart();

    State& Data() { return m_state; }
    const State& Data() const { return m_state; }

    // Counts a new frame of `unscaledSeconds` (negative counts as zero) and
    // advances the totals by it.
    void BeginFrame(float unscaledSeconds);

    // The real clock, in seconds.
    double RealNow() const;
    double RealtimeSinceStartup() const { return RealNow() - m_state.realtimeStart; }
    // Empty restores the steady clock. Before the first frame the new clock
    // starts from zero; later the real time carries on from where it was.
    void SetRealtimeClock(std::function<double()> clock);

private:
    State m_state;
    std::function<double()> m_realClock;
};

}  // namespace Engine::Detail
