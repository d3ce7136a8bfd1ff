/*
 * Checks how frame time, time scale, the real clock and fixed steps relate. The driver supplies
 * each frame's length, so the expected sums are exact and no test waits for real time.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/engine/recorder.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

class TimeTest : public TestSupport::EngineTest {};

TEST_F(TimeTest, ScaledAndUnscaledTimeAdvancePerFrame) {
    driver.StepWith(0.5f);
    Time::SetTimeScale(2.0f);
    driver.StepWith(0.25f);
    // The scale applies from this frame on: 0.25 * 2 = 0.5, giving 0.5 + 0.5 = 1.0 scaled and 0.5
    // + 0.25 = 0.75 unscaled.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(Time::ScaledTime(), 1.0);
    EXPECT_DOUBLE_EQ(Time::UnscaledTime(), 0.75);
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 0.75);
    EXPECT_EQ(Time::FrameCount(), 2);
    Time::SetTimeScale(0.0f);
    driver.StepWith(0.25f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_DOUBLE_EQ(Time::ScaledTime(), 1.0);
}

TEST_F(TimeTest, RealTimeComesFromTheInjectedClock) {
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 0.0);
    driver.AdvanceRealTime(3.5);
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 3.5);
    // Unscaled time moves only with frames, and none has run.
    EXPECT_DOUBLE_EQ(Time::UnscaledTime(), 0.0);
}

class FixedCounter : public Component {
public:
    int fixed = 0;
    float seenDelta = 0.0f;

protected:
    void FixedUpdate() override {
        ++fixed;
        // Read inside the step, where the delta is the fixed step and not the frame's length.
        seenDelta = Time::DeltaTime();
    }
};

TEST_F(TimeTest, FixedStepsCatchUpWithScaledTime) {
    auto* c = GameObject::Create("F")->AddComponent<FixedCounter>();
    struct Case {
        float dt;
        float scale;
        int frames;
        int expected;
    };
    // 0.02 s steps: 3 frames of 0.05 s are 0.15 s, so 7 steps (0.14 s).
    const std::vector<Case> cases = {{0.05f, 1.0f, 3, 7}, {0.01f, 1.0f, 4, 2}, {0.02f, 0.5f, 4, 2},
                                     {0.02f, 0.0f, 10, 0}, {1.0f, 1.0f, 1, 16}};
    // Each case gets a fresh engine, so the driver is installed again and the component recreated.
    // In the last case a 1 s frame would hold 50 steps, but catching up stops at 16.
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "dt " << k.dt << " scale " << k.scale);
        Runtime::Reset();
        driver.Install();
        c = GameObject::Create("F")->AddComponent<FixedCounter>();
        Time::SetTimeScale(k.scale);
        driver.StepWith(k.dt, k.frames);
        EXPECT_EQ(c->fixed, k.expected);
        if (k.expected > 0) {
            EXPECT_FLOAT_EQ(c->seenDelta, 0.02f);
        }
    }
}

}  // namespace
