/*
 * Checks blending arithmetic: rotations, directions, colours, ping-pong, animation curves and the
 * smoothed frame time. Most cases are plain calls whose results were worked out by hand and are
 * compared within a small tolerance. The smoothed frame time needs the engine fixture instead,
 * because its value builds up over the frames that the driver steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animation_curve.h"
#include "engine/color.h"
#include "engine/math.h"
#include "engine/time.h"
#include "tests/support/frame_driver.h"

using namespace Engine;
using namespace Engine::Math;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(InterpolationTest, QuaternionBlends) {
    const Quaternion a = Euler(0.0f, 0.0f, 0.0f);
    const Quaternion b = Euler(0.0f, 90.0f, 0.0f);
    ExpectNear(EulerAngles(Slerp(a, b, 0.5f)), Vector3(0.0f, 45.0f, 0.0f));
    ExpectNear(EulerAngles(SlerpUnclamped(a, b, 1.5f)), Vector3(0.0f, 135.0f, 0.0f));
    ExpectNear(EulerAngles(Slerp(a, b, 1.5f)), Vector3(0.0f, 90.0f, 0.0f));  // clamped
    ExpectNear(EulerAngles(Lerp(a, b, 0.5f)), Vector3(0.0f, 45.0f, 0.0f));
    // The shorter way even when the target's sign is flipped.
    ExpectNear(EulerAngles(Lerp(a, -b, 0.5f)), Vector3(0.0f, 45.0f, 0.0f));
    // A straight blend of two different unit quaternions is shorter than 1, so the result has to
    // be normalised again to stay a rotation.
    EXPECT_NEAR(glm::length(Lerp(a, b, 0.3f)), 1.0f, 1e-5f);
}

TEST(InterpolationTest, VectorSlerpTurnsDirectionAndBlendsLength) {
    // The 90 degree turn is halved to 45 while the length goes from 1 to 2 and is 1.5 halfway.
    ExpectNear(Slerp(Vector3(1, 0, 0), Vector3(0, 0, 2), 0.5f),
               Vector3(std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)) * 1.5f);
    ExpectNear(Slerp(Vector3(1, 0, 0), Vector3(3, 0, 0), 0.5f), Vector3(2, 0, 0));
    const Vector3 half = Slerp(Vector3(1, 0, 0), Vector3(-1, 0, 0), 0.5f);  // opposite: some square direction
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-4f);
    EXPECT_NEAR(half.x, 0.0f, 1e-4f);
    // Zero has no direction to turn from, so the result points along the target and the length
    // blends: 0.25 * 2 = 0.5.
    ExpectNear(Slerp(Vector3(0), Vector3(0, 2, 0), 0.25f), Vector3(0, 0.5f, 0));
}

TEST(InterpolationTest, PingPongAndUnclampedLerp) {
    // A triangle wave that repeats after 2: 1.5 is on its way down at 0.5, and 2.25 has begun
    // again at 0.25.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 0.5f},
                                             {2.0f, 0.0f}, {2.25f, 0.25f}, {-0.5f, 0.5f}};
    for (auto [t, expected] : cases) EXPECT_NEAR(PingPong(t, 1.0f), expected, 1e-5f) << t;
    EXPECT_EQ(PingPong(3.0f, 0.0f), 0.0f);
    ExpectNear(LerpUnclamped(Vector3(0), Vector3(2, 0, 0), 1.5f), Vector3(3, 0, 0));
}

TEST(InterpolationTest, ColourLerp) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::Clear(), Color::White(), 2.0f), Color::White());
    EXPECT_EQ(Color::LerpUnclamped(Color::Clear(), Color(1, 0, 0, 0), 2.0f), Color(2, 0, 0, 0));
}

TEST(InterpolationTest, CurvesEvaluateBetweenAndBeyondTheirKeys) {
    const AnimationCurve linear = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case {
        const AnimationCurve* curve;
        float t, value;
    };
    // The linear curve rises 2 per unit and holds its end values outside 0 to 2. The ease follows
    // 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    const Case cases[] = {{&linear, -1.0f, 0.0f}, {&linear, 0.5f, 1.0f}, {&linear, 1.0f, 2.0f}, {&linear, 3.0f, 4.0f},
                          {&ease, 0.0f, 0.0f},    {&ease, 0.5f, 0.5f},   {&ease, 0.25f, 0.15625f},
                          {&ease, 1.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.value, 1e-5f) << c.t;
    EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
    AnimationCurve steps;
    steps.AddKey({1.0f, 10.0f});
    steps.AddKey({0.0f, 0.0f});
    EXPECT_EQ(steps.Keys().front().time, 0.0f);
}

class SmoothDeltaTest : public TestSupport::EngineTest {};

TEST_F(SmoothDeltaTest, FollowsTheFrameTimeWithoutItsSpikes) {
    driver.StepWith(0.02f);
    EXPECT_FLOAT_EQ(Time::SmoothDeltaTime(), 0.02f);
    driver.StepWith(0.52f);  // one spike moves it by a fifth of the jump
    EXPECT_NEAR(Time::SmoothDeltaTime(), 0.12f, 1e-5f);
    // Each frame leaves four fifths of the gap, so after 40 frames the 0.1 has shrunk to about
    // 0.00001.
    driver.StepWith(0.02f, 40);
    EXPECT_NEAR(Time::SmoothDeltaTime(), 0.02f, 1e-4f);
}

}  // namespace
