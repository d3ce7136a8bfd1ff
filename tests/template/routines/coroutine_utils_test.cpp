/*
 * Runs the coroutine tweens and waits on a simulated clock and checks the frame on which values,
 * end actions and delays arrive. A test builds a routine with CoroutineUtils, hands it to a host
 * component, and then advances frames through the driver. The first step runs inside the start
 * call, so effects can be checked before the driver moves. Frame numbers are counted from the
 * start frame, which makes an expected step independent of how many frames ran earlier. Callbacks
 * capture test locals by reference, so a routine must be finished, stopped or left unstepped once
 * those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "template/routines/coroutine_utils.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

// An empty component whose sole use is to own routines; a routine is started on a component, and
// stopping or destroying that component ends it.
class Host : public Component {};

constexpr float FRAME = 0.25f;  // exact in binary: elapsed times add up exactly

// Tolerant comparison for blended values. Where a value must be untouched or exactly the target,
// the tests use EXPECT_EQ instead.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

void ExpectNear(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-4f);
    EXPECT_NEAR(a.g, b.g, 1e-4f);
    EXPECT_NEAR(a.b, b.b, 1e-4f);
    EXPECT_NEAR(a.a, b.a, 1e-4f);
}

// Routines are started the way a component starts them inside a frame: after
// one frame, so that the first step sees that frame's delta time.
class CoroutineUtilsTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Must come before the Step below, so that the frame the routines start in already has a
        // delta of 0.25.
        driver.SetFrameSeconds(FRAME);
        host = GameObject::Create("Host")->AddComponent<Host>();
        driver.Step();
    }
    // Steps since the routine was started (0 is the start itself).
    int64_t Step() const { return Time::FrameCount() - m_startFrame; }
    // Starts a routine on the shared host and makes the current frame step 0. A second call moves
    // the origin, so Step() counts from the latest start.
    RoutineHandle Start(Routine routine) {
        // Set before StartRoutine because the first step runs inside that call, and its callbacks
        // may already read Step().
        m_startFrame = Time::FrameCount();
        return host->StartRoutine(std::move(routine));
    }

    // Created anew for each test in SetUp; null until then.
    Host* host = nullptr;

private:
    int64_t m_startFrame = 0;
};

// ---------------------------------------------------------------- frame by frame

struct TweenCase {
    const char* name;
    float duration;
    bool clamp;
    bool curve;  // doubling: t -> 2t on 0..1, held beyond
    float timeScale;
    // Also fixes how many values are expected: a missing or an extra one fails the size check.
    std::vector<float> values;  // applied at steps 0, 1, 2, ...
    int endStep;                // the step of the end action; -1: none in the frames run
};

// The tween adds the frame's delta, applies a value, and goes on while the elapsed time is not
// above the duration. With duration 1 the values come at 0.25, 0.5, 0.75, 1.0 and 1.25, because
// 1.0 is not above 1.0, and the end action follows at step 5. The last value is therefore 10 when
// clamped and 12.5 when not. A zero duration gives one value and then the end; a negative one is
// exceeded at once and gives no value.
TEST_F(CoroutineUtilsTest, TweensApplyEachValueAndTheirEndActionOnTheirFrame) {
    const std::vector<TweenCase> cases = {
        {"clamped", 1.0f, true, false, 1.0f, {2.5f, 5, 7.5f, 10, 10}, 5},
        {"unclamped overshoots on the last step", 1.0f, false, false, 1.0f, {2.5f, 5, 7.5f, 10, 12.5f}, 5},
        {"curve, blend clamped", 1.0f, true, true, 1.0f, {5, 10, 10, 10, 10}, 5},
        {"curve, unclamped", 1.0f, false, true, 1.0f, {5, 10, 15, 20, 20}, 5},
        {"zero: the end value, then the end", 0.0f, true, false, 1.0f, {10}, 1},
        {"zero, unclamped: never infinite", 0.0f, false, false, 1.0f, {10}, 1},
        {"zero with a curve", 0.0f, false, true, 1.0f, {20}, 1},
        {"zero at time scale 0: the end value, not NaN", 0.0f, true, false, 0.0f, {10, 10, 10, 10, 10, 10, 10}, -1},
        {"negative: the end at the first step", -1.0f, true, false, 1.0f, {}, 0},
        {"negative, unclamped", -1.0f, false, true, 1.0f, {}, 0},
        {"time scale 0 stands still", 1.0f, true, false, 0.0f, {0, 0, 0, 0, 0, 0, 0}, -1},
        {"so short the progress overflows", 1e-42f, false, false, 1.0f, {10}, 1},
    };
    // With the blend clamped, progress 0.75 maps to 1.5 and is cut to 1, giving 10; unclamped it
    // gives 15. At 1.25 the curve holds 2, so the unclamped tween stays at 20.
    const AnimationCurve doubling = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 2.0f);
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Time::SetTimeScale(c.timeScale);
        // Without this frame the first step would still see the delta time computed at the
        // previous case's scale.
        driver.Step();  // a frame at the case's time scale
        std::vector<float> values;
        std::vector<int64_t> valueSteps;
        // Stays -1 when the end action is not called, which is what the cases at time scale 0
        // expect.
        int64_t endStep = -1;
        std::optional<float> reported;
        Start(CoroutineUtils::LerpFloat(
            0.0f, 10.0f, c.duration,
            [&](float v) {
                values.push_back(v);
                valueSteps.push_back(Step());
            },
            [&](float v) {
                endStep = Step();
                reported = v;
            },
            c.curve ? &doubling : nullptr, c.clamp));
        // Together with the start this makes seven steps, 0 to 6, hence the seven values in the
        // cases where time stands still.
        driver.Step(6);
        // Stops the test here on a mismatch, since the loop below indexes both vectors.
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            // Checked separately for the divisions by zero and for 0.25 / 1e-42, which exceeds the
            // float range.
            EXPECT_TRUE(std::isfinite(values[i])) << i;
            EXPECT_NEAR(values[i], c.values[i], 1e-4f) << i;
            EXPECT_EQ(valueSteps[i], static_cast<int64_t>(i));
        }
        EXPECT_EQ(endStep, c.endStep);
        if (c.endStep >= 0) {
            // The end action receives the target itself, even when the last applied value was 12.5
            // or 20.
            EXPECT_EQ(reported, 10.0f);
        }
        // The tweens at time scale 0 are still running here and their callbacks refer to locals of
        // this iteration, so they must be stopped before the next one.
        host->StopAllRoutines();
    }
}

TEST_F(CoroutineUtilsTest, MoveToReachesItsTargetOneFrameAfterTheLastValue) {
    Transform* door = GameObject::Create("Door")->GetTransform();
    int64_t finished = -1;
    // Duration 0.5 is two frames: progress is 0.5 at step 0, 1 at step 1, and 1.5 clamped to 1 at
    // step 2. The end comes at step 3.
    Start(CoroutineUtils::MoveTo(door, Vector3(0), Vector3(4, 0, 0), 0.5f, nullptr, [&] { finished = Step(); }));
    ExpectNear(door->Position(), Vector3(2, 0, 0));  // already one frame in
    driver.Step();
    ExpectNear(door->Position(), Vector3(4, 0, 0));
    driver.Step();  // elapsed 0.5 is not above 0.5: one more (clamped) value
    ExpectNear(door->Position(), Vector3(4, 0, 0));
    EXPECT_EQ(finished, -1);
    driver.Step();
    EXPECT_EQ(finished, 3);
}

// All of this happens inside the start call, so no frame is driven. Position, local position and
// scale jump to their targets, while the image keeps its colour and just gets the end callback.
TEST_F(CoroutineUtilsTest, ANegativeDurationSnapsTheTransformTweensAndOnlyCallsBackTheColourOnes) {
    Transform* t = GameObject::Create("Prop")->GetTransform();
    t->SetLocalScale(Vector3(1));
    Image* image = GameObject::Create("Image")->AddComponent<Image>();
    image->SetColor(Color(0.1f, 0.2f, 0.3f, 1));
    int calls = 0;
    std::optional<Vector3> reported;
    Start(CoroutineUtils::MoveTo(t, Vector3(0), Vector3(1, 2, 3), -1.0f, nullptr, [&] { ++calls; }));
    ExpectNear(t->Position(), Vector3(1, 2, 3));
    Start(CoroutineUtils::MoveToLocal(t, Vector3(0), Vector3(3, 2, 1), -1.0f, nullptr, [&] { ++calls; }));
    ExpectNear(t->LocalPosition(), Vector3(3, 2, 1));
    Start(CoroutineUtils::ScaleTo(t, Vector3(1), Vector3(2), -1.0f, nullptr, [&] { ++calls; }));
    ExpectNear(t->LocalScale(), Vector3(2));
    // The vector tween hands its target to the end action without passing it to the value
    // callback.
    Start(CoroutineUtils::LerpVector(Vector3(0), Vector3(5), -1.0f, [](Vector3) { ADD_FAILURE() << "no value"; }, nullptr,
                                     [&](Vector3 v) { reported = v; }));
    EXPECT_EQ(reported, Vector3(5));
    Start(CoroutineUtils::LerpImageColour(image, Color::Black(), Color::White(), -1.0f, nullptr, [&] { ++calls; }));
    EXPECT_EQ(image->GetColor(), Color(0.1f, 0.2f, 0.3f, 1));
    // Three transform tweens and the image tween; the vector tween reports through its own
    // variable.
    EXPECT_EQ(calls, 4);
}

TEST_F(CoroutineUtilsTest, UnclampedColourTweensLeaveTheOvershootInPlace) {
    // 0.3 does not divide the duration of 1 evenly, so the last step overshoots to 1.2. The extra
    // frame makes that delta current before the tween starts.
    driver.SetFrameSeconds(0.3f);
    driver.Step();
    SpriteRenderer* sprite = GameObject::Create("Glow")->AddComponent<SpriteRenderer>();
    bool finished = false;
    Start(CoroutineUtils::LerpSpriteColour(sprite, Color(0, 0, 0, 0), Color(1, 1, 1, 1), 1.0f, nullptr,
                                           [&] { finished = true; }, false));
    driver.Step(4);  // elapsed 0.3, 0.6, 0.9, 1.2, then the end
    EXPECT_TRUE(finished);
    // The end action does not write the target colour, so the overshoot stays on the sprite.
    ExpectNear(sprite->GetColor(), Color(1.2f, 1.2f, 1.2f, 1.2f));
}

// ---------------------------------------------------------------- rotations

TEST_F(CoroutineUtilsTest, RotateTurnsAtItsSpeedAndEndsExactlyOnTheTarget) {
    Transform* t = GameObject::Create("Vase")->GetTransform();
    int64_t finished = -1;
    // The third argument is a speed, not a duration: progress grows by 0.25 * 2 = 0.5 per frame.
    // The rotation is applied before progress advances, so step 0 shows 0 degrees, step 1 shows
    // 45, and step 2 reaches 1 and ends.
    Start(CoroutineUtils::Rotate(t, Vector3(0, 90, 0), 2.0f, nullptr, [&] { finished = Step(); }));
    EXPECT_NEAR(Math::Angle(t->Rotation(), Math::Identity()), 0.0f, 1e-3f);  // the start at progress 0
    driver.Step();
    EXPECT_NEAR(Math::Angle(t->Rotation(), Math::Identity()), 45.0f, 1e-2f);
    driver.Step();
    EXPECT_EQ(finished, 2);
    EXPECT_NEAR(Math::Angle(t->Rotation(), Math::Euler(0, 90, 0)), 0.0f, 1e-3f);
}

TEST_F(CoroutineUtilsTest, RotateOverTimeEndsOnTheLastRotationItApplied) {
    Transform* t = GameObject::Create("Camera")->GetTransform();
    int64_t finished = -1;
    // Unlike the value tweens, this loop runs while the elapsed time is strictly below the
    // duration. A duration of 0.5 thus ends at step 2, where MoveTo with the same duration ends at
    // step 3.
    Start(CoroutineUtils::RotateOverTime(t, Vector3(0, 90, 0), 0.5f, nullptr, [&] { finished = Step(); }, false));
    driver.Step();  // t = 1: the target
    EXPECT_NEAR(Math::Angle(t->Rotation(), Math::Euler(0, 90, 0)), 0.0f, 1e-2f);
    EXPECT_EQ(finished, -1);
    driver.Step();  // elapsed 0.5 is not below 0.5: the end
    EXPECT_EQ(finished, 2);
    EXPECT_NEAR(Math::Angle(t->Rotation(), Math::Euler(0, 90, 0)), 0.0f, 1e-2f);
}

// Zero is not below zero, so both durations skip the loop and finish inside the start call.
// LerpFloat differs: with duration 0 it needs one more frame for its end.
TEST_F(CoroutineUtilsTest, RotateOverTimeWithoutAPositiveDurationSetsTheTargetRotation) {
    for (float duration : {0.0f, -1.0f}) {
        Transform* t = GameObject::Create("Camera")->GetTransform();
        // A start rotation away from both identity and the target, so that a tween that does
        // nothing is noticed.
        t->SetRotation(Math::Euler(0, 10, 0));
        bool finished = false;
        Start(CoroutineUtils::RotateOverTime(t, Vector3(0, 90, 0), duration, nullptr, [&] { finished = true; }));
        EXPECT_TRUE(finished) << duration;
        EXPECT_NEAR(Math::Angle(t->Rotation(), Math::Euler(0, 90, 0)), 0.0f, 1e-2f) << duration;
    }
}

// ---------------------------------------------------------------- colour targets

TEST_F(CoroutineUtilsTest, ColourAndAlphaTweensChangeTheirOwnTargetOnly) {
    // One material on two renderers, so a write that leaks from either renderer shows up on the
    // shared object.
    auto shared = std::make_shared<Material>("Shared");
    shared->SetColor(Color(0.2f, 0.4f, 0.6f, 1));
    MeshRenderer* mesh = GameObject::Create("Mesh")->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterial(shared);
    SpriteRenderer* sprite = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    sprite->SetSharedMaterial(shared);
    sprite->SetColor(Color(1, 1, 1, 1));
    Image* image = GameObject::Create("Image")->AddComponent<Image>();
    image->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    auto loose = std::make_shared<Material>("Loose");

    // Half way at the first step (duration 2 frames).
    const float d = 2 * FRAME;
    // No frame is driven in this test: every check reads the result of step 0. Driving frames
    // would let the earlier tweens write to the same targets as the later ones.
    Start(CoroutineUtils::LerpRendererColour(mesh, Color(0, 0, 0, 0), Color(1, 1, 1, 1), d));
    ExpectNear(mesh->GetMaterial()->GetColor(), Color(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(shared->GetColor(), Color(0.2f, 0.4f, 0.6f, 1));  // the renderer's own copy changed

    // For a sprite the alpha goes to the renderer's own material, which keeps the shared colour's
    // red, green and blue. LerpSpriteColour further down changes the tint instead.
    Start(CoroutineUtils::LerpAlpha(sprite, 1.0f, 0.0f, d));
    ExpectNear(sprite->GetMaterial()->GetColor(), Color(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(sprite->GetColor(), Color(1, 1, 1, 1));  // the tint is left alone

    Start(CoroutineUtils::LerpAlpha(image, 1.0f, 0.0f, d));
    ExpectNear(image->GetColor(), Color(0.5f, 0.5f, 0.5f, 0.5f));

    // A bare material is changed directly, with no renderer and no copy in between.
    Start(CoroutineUtils::LerpAlpha(loose, 0.0f, 1.0f, d));
    ExpectNear(loose->GetColor(), Color(1, 1, 1, 0.5f));

    // The cast makes the call go through the base Renderer type; the result is still read from the
    // mesh's own material.
    Start(CoroutineUtils::LerpAlpha(static_cast<Renderer*>(mesh), 0.0f, 1.0f, d));
    EXPECT_NEAR(mesh->GetMaterial()->GetColor().a, 0.5f, 1e-4f);

    Start(CoroutineUtils::LerpSpriteColour(sprite, Color(0, 0, 0, 1), Color(0, 1, 0, 1), d));
    ExpectNear(sprite->GetColor(), Color(0, 0.5f, 0, 1));
    EXPECT_EQ(shared->GetColor(), Color(0.2f, 0.4f, 0.6f, 1));
}

// The start material is kept as an object, not as a snapshot of its values. While the renderer
// still uses it, the blend writes into it, so its current values are what later steps blend from.
TEST_F(CoroutineUtilsTest, SkinnedMeshMaterialHandsItsCallbackTheStartMaterial) {
    auto skin = std::make_shared<Material>("Skin");
    skin->SetColor(Color(0, 0, 0, 1));
    skin->SetFloat("_Glow", 0.0f);
    auto caught = std::make_shared<Material>("Caught");
    caught->SetColor(Color(1, 0, 0, 1));
    caught->SetFloat("_Glow", 4.0f);
    SkinnedMeshRenderer* mesh = GameObject::Create("Guard")->AddComponent<SkinnedMeshRenderer>();
    mesh->SetSharedMaterial(skin);

    std::vector<std::shared_ptr<Material>> seen;
    std::shared_ptr<Material> ended;
    Start(CoroutineUtils::LerpSkinnedMeshMaterial(
        mesh, caught, 1.0f, [&](const std::shared_ptr<Material>& m) { seen.push_back(m); }, nullptr,
        [&](const std::shared_ptr<Material>& m) { ended = m; }));
    const std::shared_ptr<Material> start = mesh->GetMaterial();  // the renderer's own, read at the first step
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], start);
    // Progress 0.25 between 0 and 4 gives 1, written into the start material itself.
    EXPECT_FLOAT_EQ(start->GetFloat("_Glow"), 1.0f);
    EXPECT_EQ(skin->GetFloat("_Glow"), 0.0f);  // the shared material is not touched

    // Another material put on the renderer is blended from the start material.
    auto swapped = std::make_shared<Material>("Swapped");
    swapped->SetFloat("_Glow", 100.0f);
    mesh->SetMaterial(swapped);
    driver.Step();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], start);
    // The start material was left at 1 by the first step, so half way to 4 is 2.5; neither the
    // original 0 nor the 100 of the new material takes part.
    EXPECT_FLOAT_EQ(swapped->GetFloat("_Glow"), 1.0f + (4.0f - 1.0f) * 0.5f);
    driver.Step(3);  // the steps to t = 1 and past it
    EXPECT_EQ(swapped->GetColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(ended, nullptr);
    driver.Step();
    // The end action gets the target material that was passed in, not the one on the renderer.
    EXPECT_EQ(ended, caught);
    // One value at the start and one at each of the steps 1 to 4; the end step adds none.
    EXPECT_EQ(seen.size(), 5u);
}

// ---------------------------------------------------------------- waits

struct Fired {
    // -1 means the callback has not run, as frame counts are compared from the start frame
    // upwards.
    int64_t frame = -1;
};

TEST_F(CoroutineUtilsTest, AZeroDelayResumesOneFrameLater) {
    Fired scaled, real;
    const int64_t start = Time::FrameCount();
    host->StartRoutine(CoroutineUtils::Delay(0.0f, [&] { scaled.frame = Time::FrameCount(); }));
    host->StartRoutine(CoroutineUtils::DelayRealTime(0.0f, [&] { real.frame = Time::FrameCount(); }));
    // Even with nothing to wait for, the callback does not run inside the start call, so a caller
    // can finish its own work first.
    EXPECT_EQ(scaled.frame, -1);
    EXPECT_EQ(real.frame, -1);
    driver.Step();
    EXPECT_EQ(scaled.frame, start + 1);
    EXPECT_EQ(real.frame, start + 1);
}

TEST_F(CoroutineUtilsTest, AtTimeScaleZeroDelayStandsStillAndDelayRealTimeCompletes) {
    Time::SetTimeScale(0.0f);
    Fired scaled, real;
    const int64_t start = Time::FrameCount();
    host->StartRoutine(CoroutineUtils::Delay(0.5f, [&] { scaled.frame = Time::FrameCount(); }));
    host->StartRoutine(CoroutineUtils::DelayRealTime(0.5f, [&] { real.frame = Time::FrameCount(); }));
    driver.Step(20);
    EXPECT_EQ(scaled.frame, -1);
    // Two frames of 0.25 real seconds make up the 0.5, whatever the time scale is.
    EXPECT_EQ(real.frame, start + 2);
    Time::SetTimeScale(1.0f);
    driver.Step(2);
    // The 20 frames at scale 0 added nothing to the scaled wait; the two frames after them supply
    // 0.25 each and complete it.
    EXPECT_EQ(scaled.frame, start + 22);
}

// ---------------------------------------------------------------- ends without calls

TEST_F(CoroutineUtilsTest, AnEmptyRequiredCallbackIsRefusedWithAnError) {
    struct Case {
        const char* operation;
        Routine routine;
    };
    // Must exist before the array below, because the error is logged when the routine is created,
    // not when it is started.
    LogCapture log;
    Case cases[] = {
        {"Delay", CoroutineUtils::Delay(1.0f, {})},
        {"DelayRealTime", CoroutineUtils::DelayRealTime(1.0f, {})},
        {"LerpFloat", CoroutineUtils::LerpFloat(0, 1, 1, {})},
        {"LerpVector", CoroutineUtils::LerpVector(Vector3(0), Vector3(1), 1, {})},
        {"LerpColour", CoroutineUtils::LerpColour(Color::Black(), Color::White(), 1, {})},
        {"LerpSkinnedMeshMaterial", CoroutineUtils::LerpSkinnedMeshMaterial(nullptr, nullptr, 1, {})},
    };
    for (Case& c : cases) {
        // A refused call returns an empty routine, which tests as false; starting it is allowed
        // and yields an invalid handle.
        EXPECT_FALSE(c.routine) << c.operation;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("CoroutineUtils::") + c.operation + ":")) << c.operation;
        EXPECT_FALSE(host->StartRoutine(std::move(c.routine)).IsValid());
    }
    EXPECT_TRUE(CoroutineUtils::LerpFloat(0, 1, 1, [](float) {}));  // the optional ones may be left out
}

TEST_F(CoroutineUtilsTest, AStoppedRoutineOrAGoneHostCallsNothingMore) {
    enum class End { Stop, DestroyHost, DeactivateHost };
    for (End end : {End::Stop, End::DestroyHost, End::DeactivateHost}) {
        // A separate host per round, since two of the endings destroy or deactivate it and the
        // fixture's host has to stay usable.
        Host* own = GameObject::Create("Own")->AddComponent<Host>();
        int values = 0, finished = 0, delays = 0;
        RoutineHandle tween = own->StartRoutine(
            CoroutineUtils::LerpFloat(0, 1, 1.0f, [&](float) { ++values; }, [&](float) { ++finished; }));
        RoutineHandle wait = own->StartRoutine(CoroutineUtils::Delay(0.5f, [&] { ++delays; }));
        // One frame in, both routines are still pending: the tween has given two values, and the
        // 0.5 delay has seen half its time.
        driver.Step();
        switch (end) {
            case End::Stop:
                own->StopRoutine(tween);
                own->StopRoutine(wait);
                break;
            case End::DestroyHost: Destroy(own->GetGameObject()); break;
            case End::DeactivateHost: own->GetGameObject()->SetActive(false); break;
        }
        driver.Step(10);
        // Two values are those from the start and the one driven frame, so nothing ran after the
        // ending.
        EXPECT_EQ(values, 2) << static_cast<int>(end);
        EXPECT_EQ(finished, 0) << static_cast<int>(end);
        EXPECT_EQ(delays, 0) << static_cast<int>(end);
    }
}

TEST_F(CoroutineUtilsTest, ADestroyedTargetEndsTheTweenWithoutItsEndAction) {
    GameObject* door = GameObject::Create("Door");
    Image* image = GameObject::Create("Image")->AddComponent<Image>();
    SpriteRenderer* sprite = GameObject::Create("Sprite")->AddComponent<SpriteRenderer>();
    MeshRenderer* mesh = GameObject::Create("Mesh")->AddComponent<MeshRenderer>();
    mesh->SetSharedMaterial(std::make_shared<Material>());
    Transform* turning = GameObject::Create("Turning")->GetTransform();
    Transform* spinning = GameObject::Create("Spinning")->GetTransform();
    SkinnedMeshRenderer* skin = GameObject::Create("Skin")->AddComponent<SkinnedMeshRenderer>();
    int finished = 0;
    // Every copy of this lambda raises the same counter, so one unwanted end action from any tween
    // is enough to fail.
    auto done = [&] { ++finished; };
    std::vector<RoutineHandle> tweens = {
        Start(CoroutineUtils::MoveTo(door->GetTransform(), Vector3(0), Vector3(1), 1.0f, nullptr, done)),
        Start(CoroutineUtils::LerpImageColour(image, Color::Black(), Color::White(), 1.0f, nullptr, done)),
        Start(CoroutineUtils::LerpSpriteColour(sprite, Color::Black(), Color::White(), 1.0f, nullptr, done)),
        Start(CoroutineUtils::LerpRendererColour(mesh, Color::Black(), Color::White(), 1.0f, nullptr, done)),
        Start(CoroutineUtils::RotateOverTime(turning, Vector3(0, 90, 0), 1.0f, nullptr, done)),
        Start(CoroutineUtils::Rotate(spinning, Vector3(0, 90, 0), 1.0f, nullptr, done)),
        Start(CoroutineUtils::LerpSkinnedMeshMaterial(
            skin, std::make_shared<Material>(), 1.0f, [](const std::shared_ptr<Material>&) {}, nullptr,
            [&](const std::shared_ptr<Material>&) { ++finished; })),
    };
    // The targets go while the host stays alive, so it is the check on the target that has to end
    // these tweens.
    for (GameObject* go : {door, image->GetGameObject(), sprite->GetGameObject(), mesh->GetGameObject(),
                           turning->GetGameObject(), spinning->GetGameObject(), skin->GetGameObject()})
        Destroy(go);
    // Well past the one second the tweens would need, so an end action that was going to run would
    // have run.
    driver.Step(10);
    EXPECT_EQ(finished, 0);
    // The routines must really have ended; a tween waiting forever on a missing target would also
    // leave the counter at 0.
    for (const RoutineHandle& h : tweens) EXPECT_FALSE(h.IsRunning());
}

TEST_F(CoroutineUtilsTest, NoTweenAppliesANonFiniteValue) {
    Transform* t = GameObject::Create("Prop")->GetTransform();
    t->SetPosition(Vector3(1, 1, 1));
    const float nan = std::nanf("");
    bool finished = false;
    // The bad values are skipped, but time still passes: the end action comes at step 5 and the
    // position keeps its old value.
    Start(CoroutineUtils::MoveTo(t, Vector3(nan), Vector3(nan), 1.0f, nullptr, [&] { finished = true; }));
    driver.Step(6);
    EXPECT_TRUE(finished);
    EXPECT_EQ(t->Position(), Vector3(1, 1, 1));
    std::vector<float> values;
    Start(CoroutineUtils::LerpFloat(0.0f, 1.0f, nan, [&](float v) { values.push_back(v); }));
    driver.Step(3);
    EXPECT_EQ(values, std::vector<float>({1.0f}));  // a duration that is not a number counts as 0
}

// ---------------------------------------------------------------- allocations

TEST_F(CoroutineUtilsTest, RunningTweensAllocateNothingPerStep) {
    // Without the hooks a count of 0 would prove nothing, so the test is skipped instead of
    // passing.
    if (!TestSupport::AllocationCounter::Present()) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    ASSERT_TRUE(TestSupport::AllocationCounter::Install());
    auto material = std::make_shared<Material>();
    const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    Color last;
    for (int i = 0; i < 50; ++i) {
        Transform* t = GameObject::Create("Mover")->GetTransform();
        // 100 seconds outlast the 63 frames driven below, which take 15.75 seconds, so no tween
        // ends while allocations are counted.
        host->StartRoutine(CoroutineUtils::MoveTo(t, Vector3(0), Vector3(1), 100.0f, &ease));
        host->StartRoutine(CoroutineUtils::LerpColour(Color::Black(), Color::White(), 100.0f, [&](Color c) { last = c; }));
        host->StartRoutine(CoroutineUtils::RotateOverTime(t, Vector3(0, 90, 0), 100.0f));
        host->StartRoutine(CoroutineUtils::LerpMaterialColour(material, Color::Black(), Color::White(), 100.0f));
    }
    // A few frames outside the measurement, so that one-time allocations after the start are not
    // counted as a cost per step.
    driver.Step(3);
    EXPECT_EQ(TestSupport::AllocationCounter::During([&] { driver.Step(60); }), 0);
    // 50 rounds of 4 routines. The check shows that the measured frames had all tweens running and
    // not an idle runtime.
    EXPECT_EQ(Runtime::Instance().RunningRoutineCount(), 200u);
}

}  // namespace
