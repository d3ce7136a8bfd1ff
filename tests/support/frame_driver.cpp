/*
 * Advances the engine and a manual clock together, and resets shared state around each test.
 */
#include "tests/support/frame_driver.h"

#include "engine/time.h"
#include "platform/reset_hooks.h"

namespace TestSupport {

FrameDriver::FrameDriver(float frameSeconds) : m_frameSeconds(frameSeconds) { Install(); }

void FrameDriver::Install() {
    // The clock captures this driver, so the driver must outlive its use by the engine.
    Engine::Runtime::Instance().SetRealtimeClock([this] { return m_realNow; });
}

void FrameDriver::Step(int frames) { StepWith(m_frameSeconds, frames); }

void FrameDriver::StepWith(float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
        m_realNow += dt;
        Engine::Runtime::Instance().Tick(dt);
    }
}

void FrameDriver::RunFor(double seconds) {
    // The small tolerance stops rounding from adding a frame: 1 second at 0.25 takes four steps.
    double end = Engine::Time::UnscaledTime() + seconds - 1e-9;
    while (Engine::Time::UnscaledTime() < end) Step();
}

bool FrameDriver::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Step();
    }
    // Checks once more, so a condition met by the last allowed frame still counts.
    return condition();
}

void ResetRunState() {
    Engine::Runtime::Reset();
    Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Services);
}

void ResetAllClassState() {
    ResetRunState();
    Platform::ResetHooks::Run(Platform::ResetHooks::Scope::Device);
}

void EngineTest::SetUp() {
    ResetAllClassState();
    // The reset replaces the engine's state, so the clock is installed after it.
    driver.Install();
}

void EngineTest::TearDown() { ResetAllClassState(); }

}  // namespace TestSupport
