#pragma once
// Frame time of the engine. Totals are doubles (seconds); deltas floats.
// Scaled values follow TimeScale(); unscaled ones do not. Real time comes
// from an injectable clock (see Runtime::SetRealtimeClock).

#include <cstdint>

namespace Engine {

class Time {
public:
    // Scaled seconds of the current frame (the fixed step inside FixedUpdate).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // DeltaTime averaged over recent frames (steadier against spikes).
    static float SmoothDeltaTime();
    // Scaled seconds since the engine started.
    static double ScaledTime();
    static double UnscaledTime();
    // Seconds of the real clock since the engine started.
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // Scaled time of fixed steps done so far.
    static double FixedTime();
    // Frames begun so far (1 during the first Tick).
    static int64_t FrameCount();
    // Largest amount of scaled time the fixed steps catch up in one frame.
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static bool InFixedStep();
};

}  // namespace Engine
