#pragma once
// Drives engine frames for tests: a fixed frame time, a manual real clock
// advanced with every frame (so real-time waits never sleep), and a fixture
// that starts every test from a fresh engine.

#include <functional>

#include <gtest/gtest.h>

#include "engine/runtime.h"

namespace TestSupport {

class FrameDriver {
public:
    explicit FrameDriver(float frameSeconds = 1.0f / 60.0f);
    // Puts the manual clock in as the engine's real clock (again after a reset).
    void Install();

    void SetFrameSeconds(float seconds) { m_frameSeconds = seconds; }
    float FrameSeconds() const { return m_frameSeconds; }

    // Advances the real clock by dt and runs one engine frame of dt; n times.
    void Step(int frames = 1);
    void StepWith(float dt, int frames = 1);
    // Frames of the frame time until `seconds` of unscaled time have passed.
    void RunFor(double seconds);
    // Steps until the condition holds (checked before each frame); false when
    // it did not within maxFrames.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 10000);
    // Moves the real clock only (time passing without a frame).
    void AdvanceRealTime(double seconds) { m_realNow += seconds; }
    double RealNow() const { return m_realNow; }

private:
    float m_frameSeconds;
    double m_realNow = 1000.0;
};

// A new run of the application: a fresh engine and the service layer's
// class-wide state back at its start (see platform/reset_hooks.h).
void ResetRunState();
// A new run on a fresh device: also the scripted device facts and services.
void ResetAllClassState();

// Fixture: fresh engine and statics before and after every test, frames through `driver`.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    FrameDriver driver;
};

}  // namespace TestSupport
