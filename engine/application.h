#pragma once
// Application-wide settings of the engine: the target frame rate, which the
// program's frame loop paces by (a front end without its own pacing reads
// it each frame). -1, the default, means the platform's own rate, which the
// loop takes as DEFAULT_FRAME_RATE. Reset with the engine. Main thread only.

namespace Engine {

class Application {
public:
    static constexpr int PLATFORM_DEFAULT = -1;
    static constexpr int DEFAULT_FRAME_RATE = 60;

    static int TargetFrameRate();
    // A value of 0 or below asks for the platform's own rate.
    static void SetTargetFrameRate(int framesPerSecond);
    // Seconds between frames at the target rate.
    static double FrameInterval();
    static void Reset();
};

}  // namespace Engine
