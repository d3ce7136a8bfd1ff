// The touch drag controller on the packaged game in play: the drag table
// (scale, clamp, direction, dead zone), the lift that always stops the
// burglar (also while the gated input is blocked), and the conditions under
// which no drag starts.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/events/ad_events.h"
#include "engine/game_object.h"
#include "engine/ui/event_system.h"
#include "tests/game/player/burglar_fixture.h"

namespace {

using Engine::Vector3;

class PlayerControllerTest : public GameTestSupport::BurglarTest {};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct DragCase {
    float dx, dy;
    Vector3 input;  // as published: (strafe, forward, 0)
};

TEST_F(PlayerControllerTest, DragTableAtSensitivityOne) {
    StartPlay(1.0f);
    RecordInput();
    const float full = 1.2f;
    const DragCase cases[] = {
        {0.0f, 200.0f, {0.0f, 0.2f, 0.0f}},
        {0.0f, 1200.0f, {0.0f, full, 0.0f}},
        {0.0f, 5000.0f, {0.0f, full, 0.0f}},
        {-300.0f, 0.0f, {-0.3f, 0.0f, 0.0f}},
        // A long diagonal keeps its direction and is shortened to 1.2.
        {3000.0f, 4000.0f, {0.6f * full, 0.8f * full, 0.0f}},
        {0.0f, -200.0f, {0.0f, -0.2f, 0.0f}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        m_inputs.clear();
        Drag(c.dx, c.dy, 3);
        ASSERT_FALSE(m_inputs.empty());
        ExpectNear(m_inputs.back(), c.input);
        ExpectNear(Burglar()->GetInputSpeeds(), Vector3(c.input.x, 0.0f, c.input.y));
        // The velocity is the burglar's own axes times its speed.
        const Vector3 expected = (Burglar()->GetTransform()->Forward() * c.input.y +
                                  Burglar()->GetTransform()->Right() * c.input.x) *
                                 Burglar()->Speed();
        ExpectNear(Horizontal(Body()->Velocity()), Horizontal(expected), 0.05f);
        Lift();
        EXPECT_FALSE(Burglar()->IsMoving());
        ExpectNear(Horizontal(Body()->Velocity()), Vector3(0.0f));
    }
}

TEST_F(PlayerControllerTest, TheSensitivitiesAreReadOnceWhenTheControllerStarts) {
    StartPlay(1.0f);
    RecordInput();
    Stelvo::GetGameSettings()->playerSettings->forwardMovementSensitivity = 3.0f;
    Drag(0.0f, 200.0f, 3);
    ASSERT_FALSE(m_inputs.empty());
    EXPECT_NEAR(m_inputs.back().y, 0.2f, 1e-4f);
    Lift();
}

TEST_F(PlayerControllerTest, InsideTheDeadZoneNoEventAndTheVelocityIsKept) {
    StartPlay(1.0f);
    RecordInput();
    Drag(0.0f, 400.0f, 3);
    const Vector3 walking = Body()->Velocity();
    ASSERT_GT(glm::length(Horizontal(walking)), 1.0f);
    m_inputs.clear();
    // Back to 0.1 px from where the finger went down: inside the dead zone.
    Engine::Input::PointerMove(Engine::Vector2(540.0f, 700.1f));
    driver.Step(3);
    EXPECT_TRUE(m_inputs.empty()) << "no event inside the dead zone";
    // Not reset: only the floor's friction slows it a little.
    EXPECT_GT(glm::dot(Horizontal(Body()->Velocity()), glm::normalize(Horizontal(walking))),
              0.8f * glm::length(Horizontal(walking)));
    Lift();
}

TEST_F(PlayerControllerTest, LiftingStopsAlsoWhileTheInputIsBlocked) {
    StartPlay();
    Drag(0.0f, 600.0f, 3);
    ASSERT_TRUE(Burglar()->IsMoving());
    // An interstitial starts: the gated input reports nothing from now on.
    SVAds::AdEvents::SendAdStartedShowEvent();
    driver.Step();
    EXPECT_TRUE(Burglar()->IsMoving()) << "a drag held through a pop-up goes on";
    Lift();
    EXPECT_FALSE(Burglar()->IsMoving());
    driver.Step(2);
    EXPECT_LT(glm::length(Horizontal(Body()->Velocity())), 1e-3f);
    SVAds::AdEvents::AdFailedShow.Raise();
}

TEST_F(PlayerControllerTest, NoDragStartsWhileAnElementIsSelectedOrAnotherScreenIsUp) {
    StartPlay();
    auto* controller = Burglar()->GetGameObject()->GetComponent<PlayerController>();
    // Another screen on top: the finger goes down, nothing starts.
    Screens()->PushScreen(ScreenID::LEVEL_COMPLETE);
    Engine::Input::PointerDown(Engine::Vector2(540.0f, 700.0f));
    driver.Step(2);
    EXPECT_FALSE(controller->IsDragging());
    EXPECT_FALSE(Burglar()->IsMoving());
    // An element selected while the finger is held: still nothing.
    Engine::GameObject* selected = Engine::GameObject::Create("Selected");
    Engine::EventSystem::Current()->SetSelectedGameObject(selected);
    Screens()->PopScreen();
    driver.Step(2);
    EXPECT_FALSE(controller->IsDragging());
    // Nothing selected any more: the held finger starts the drag from where it is.
    Engine::EventSystem::Current()->SetSelectedGameObject(nullptr);
    driver.Step();
    EXPECT_TRUE(controller->IsDragging());
    EXPECT_TRUE(Burglar()->IsMoving());
    Lift();
}

// The stand-in's screens with the stun-gun hint showing.
class HintShowing : public Engine::Component, public IGameScreens {
public:
    void PushScreen(ScreenID screen) override { m_screens->PushScreen(screen); }
    void ReplaceScreen(ScreenID screen) override { m_screens->ReplaceScreen(screen); }
    void PopScreen() override { m_screens->PopScreen(); }
    bool IsGameScreenActive() const override { return m_screens->IsGameScreenActive(); }
    void ResetTaserOffer() override {}
    bool TryShowTaserPopUp() override { return false; }
    void SendLevelStartedEvent() override {}
    bool IsStunGunHintShowing() const override { return true; }
    NoScreensStandIn* m_screens = nullptr;
};

TEST_F(PlayerControllerTest, NoDragStartsWhileTheStunGunHintShowsButALiftStillStops) {
    StartPlay();
    Drag(0.0f, 600.0f, 2);
    ASSERT_TRUE(Burglar()->IsMoving());
    auto* hint = Engine::GameObject::Create("Hint")->AddComponent<HintShowing>();
    hint->m_screens = Screens();
    GameScreens::Install(hint);
    Lift();
    EXPECT_FALSE(Burglar()->IsMoving()) << "the lift does not depend on movement being allowed";
    Drag(0.0f, 600.0f, 3);
    EXPECT_FALSE(Burglar()->IsMoving());
    EXPECT_LT(glm::length(Horizontal(Body()->Velocity())), 1e-3f);
    Lift();
}

}  // namespace
