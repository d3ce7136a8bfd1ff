/*
 * Drives an Animator frame by frame through a small controller built from JSON and checks its
 * state, clip time, pose and fired events. The fixture puts an event log and an animator on one
 * object, so events raised while the driver steps land in the log with their frame number. Tests
 * change parameters or call Play and CrossFade, step the driver, then read the state back. A last
 * test without the fixture feeds broken documents to the parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "tests/support/frame_driver.h"

using namespace Engine;

namespace {

// Records each event as function:string@frame, for example "Step:mid@4", so one comparison covers
// what fired, in which order and on which frame.
class EventLog : public Component, public IAnimationEventReceiver {
public:
    void OnAnimationEvent(const AnimationEvent& event) override {
        names.push_back(event.function + ":" + event.stringParameter + "@" + std::to_string(Time::FrameCount()));
    }
    std::vector<std::string> names;
};

// Idle leaves as soon as Go is set, since its transition has no exit time. Run's way back has no
// condition and waits for normalised time 1. Empty gives no length while Zero gives 0, a
// difference the clip info test relies on.
std::shared_ptr<const AnimatorController> Controller() {
    return AnimatorController::FromJson(nlohmann::json::parse(R"({
      "parameters": [{"name": "Speed", "type": "Float", "default": 1},
                     {"name": "Go", "type": "Trigger"},
                     {"name": "Hurry", "type": "Bool"}],
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1.0, "loop": true,
         "events": [{"time": 0.0, "function": "Tick", "string": "idle"}],
         "transitions": [{"to": "Run", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
        {"name": "Run", "length": 0.5, "loop": false, "speedParameter": "Speed",
         "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 1, 0]}],
         "events": [{"time": 0.25, "function": "Step", "string": "mid"}],
         "transitions": [{"to": "Idle", "exitTime": 1.0}]},
        {"name": "Empty"},
        {"name": "Zero", "length": 0}
      ]}]})"));
}

class AnimatorTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        driver.SetFrameSeconds(0.1f);
        GameObject* go = GameObject::Create("Animated");
        log = go->AddComponent<EventLog>();
        animator = go->AddComponent<Animator>();
        animator->SetController(Controller());
    }
    // Returns a snapshot by value, so tests call it again after each step.
    AnimatorStateInfo Info() const { return animator->GetCurrentAnimatorStateInfo(0); }
    EventLog* log = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndLoopsWithItsEvents) {
    EXPECT_TRUE(Info().IsName("Idle"));
    driver.SetFrameSeconds(0.125f);  // exact in binary: cycle ends fall on frames
    // Frame 8 lands exactly on 1.0 s, yet the second Tick comes on frame 9: an event on the end of
    // a frame's span is left to the next frame.
    driver.Step(20);                 // 2.5 s of a looping 1 s clip
    EXPECT_FLOAT_EQ(Info().normalizedTime, 2.5f);
    // The event at 0 s fires as each cycle begins: frames 1, 9 and 17.
    EXPECT_EQ(log->names, (std::vector<std::string>{"Tick:idle@1", "Tick:idle@9", "Tick:idle@17"}));
}

TEST_F(AnimatorTest, TriggerTransitionsConsumeTheTriggerAndExitTimeReturns) {
    animator->SetTrigger("Go");
    driver.Step();
    EXPECT_TRUE(Info().IsName("Run"));
    EXPECT_FALSE(animator->GetBool("Go"));
    // Run: 0.5 s, speed parameter 1; its event at 0.25 s; exit at normalised 1.
    driver.Step(3);
    // The frame that takes the transition leaves Run at time 0, so three more frames reach 0.3 s
    // and y is 0.3 / 0.5 = 0.6. The 0.25 s event falls between 0.2 and 0.3 s, on frame 4.
    EXPECT_NEAR(animator->GetTransform()->LocalPosition().y, 0.6f, 1e-4f);
    EXPECT_EQ(log->names.back(), "Step:mid@4");
    driver.Step(2);
    EXPECT_TRUE(Info().IsName("Idle"));
    // Half speed through the parameter: twice the frames.
    animator->SetFloat("Speed", 0.5f);
    animator->SetTrigger("Go");
    driver.Step();
    EXPECT_TRUE(Info().IsName("Run"));
    // Each frame now adds 0.05 s of clip time: nine reach 0.45 s, still short of the end, and the
    // tenth reaches 0.5 s and exits.
    driver.Step(9);
    EXPECT_TRUE(Info().IsName("Run"));
    driver.Step();
    EXPECT_TRUE(Info().IsName("Idle"));
}

TEST_F(AnimatorTest, PlayCrossFadeAndClipInfo) {
    animator->Play("Run", 0, 0.5f);
    EXPECT_TRUE(Info().IsName("Run"));
    // Play takes effect at once, with no frame stepped, and its last argument is a normalised
    // start time.
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0.5f);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0).size(), 1u);
    animator->Play("Empty");
    EXPECT_TRUE(animator->GetCurrentAnimatorClipInfo(0).empty());
    animator->Play("Zero");
    // A clip of length 0 still counts as a clip, unlike a state with no length. The size is
    // asserted fatally because the next line indexes element 0.
    ASSERT_EQ(animator->GetCurrentAnimatorClipInfo(0).size(), 1u);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)[0].clipLength, 0.0f);

    // Cross-fade from Idle (1 s) over 0.3 of it: Idle stays current for 0.3 s.
    animator->Play("Idle");
    animator->CrossFade("Run", 0.3f);
    driver.Step(2);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(Info().IsName("Idle"));
    driver.Step();
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Info().IsName("Run"));

    // Unknown states are ignored.
    animator->Play("Missing");
    EXPECT_TRUE(Info().IsName("Run"));
    EXPECT_FALSE(animator->HasState(0, AnimatorController::StringToHash("Missing")));
}

TEST_F(AnimatorTest, FollowsTimeScaleUnlessUnscaledAndStopsWhenDisabled) {
    Time::SetTimeScale(0.0f);
    driver.Step(5);
    EXPECT_FLOAT_EQ(Info().normalizedTime, 0.0f);
    animator->SetUpdateMode(Animator::UpdateMode::UnscaledTime);
    driver.Step(5);
    EXPECT_NEAR(Info().normalizedTime, 0.5f, 1e-4f);
    animator->SetEnabled(false);
    driver.Step(5);
    EXPECT_NEAR(Info().normalizedTime, 0.5f, 1e-4f);
    // Disabling stops the per-frame update, but a direct call still advances the clip: 0.5 + 0.02
    // on a 1 s clip gives 0.52.
    animator->AdvanceBy(0.02f);
    EXPECT_NEAR(Info().normalizedTime, 0.52f, 1e-4f);
    Time::SetTimeScale(1.0f);
}

TEST(AnimatorControllerTest, MalformedDocumentsAreRefused) {
    // In order: a default state that isn't in the layer, a transition to an unknown state, a
    // negative length, an unknown parameter type and a position with two components. Each is
    // well-formed JSON, so the exception has to come from building the controller, not from
    // parsing.
    const char* bad[] = {
        R"({"layers": [{"defaultState": "Nope", "states": [{"name": "A"}]}]})",
        R"({"layers": [{"states": [{"name": "A", "transitions": [{"to": "B"}]}]}]})",
        R"({"layers": [{"states": [{"name": "A", "length": -1}]}]})",
        R"({"parameters": [{"name": "p", "type": "Vector"}]})",
        R"({"layers": [{"states": [{"name": "A", "position": [{"time": 0, "value": [1, 2]}]}]}]})",
    };
    for (const char* text : bad) EXPECT_ANY_THROW(AnimatorController::FromJson(nlohmann::json::parse(text))) << text;
}

}  // namespace
