// The camera rig on the packaged boot scene: the start-screen orbit in front
// of the burglar, the fly-in (its end event before the game screen, the
// culling mask switched once with the upright animation), no fly-in on a
// retry, the lean into sideways input, and the head bob with its footsteps.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/camera.h"
#include "engine/physics/layers.h"
#include "engine/time.h"
#include "game/player/head_bobber.h"
#include "game/screens/game_screens.h"
#include "tests/game/player/burglar_fixture.h"

namespace {

using Engine::Vector3;
namespace Math = Engine::Math;

// The helpers fetch the rig, camera and burglar again on each call, so a test keeps no pointer
// from before a stage reset when it reads them afterwards.
class PlayerFollowerTest : public GameTestSupport::BurglarTest {
protected:
    static Engine::Camera* Camera() { return Rig()->GetCamera(); }
    static bool DrawsTheBurglar() { return Camera()->Draws(Engine::LayerMask::NameToLayer("Characters")); }
    // Compares the playing state of layer 0 with the two states the camera tests care about.
    // Anything else reads "other", so a failed comparison prints a name instead of a bare false.
    static std::string BurglarAnim() {
        const auto info = Burglar()->GetGameObject()->GetComponent<Engine::Animator>()->GetCurrentAnimatorStateInfo(0);
        for (const char* state : {PlayerFollower::ANIM_MAP_THIRD_PERSON, PlayerFollower::ANIM_UPRIGHT})
            if (info.IsName(state)) return state;
        return "other";
    }
};

TEST_F(PlayerFollowerTest, OrbitsInFrontOfTheBurglarOnTheStartScreen) {
    BootToStartScreen();
    ASSERT_NE(Rig(), nullptr);
    EXPECT_EQ(Rig()->GetPlayer(), Burglar());
    EXPECT_FALSE(Rig()->IsFollowing());
    EXPECT_TRUE(DrawsTheBurglar()) << "third person on the start screen";
    EXPECT_EQ(BurglarAnim(), PlayerFollower::ANIM_MAP_THIRD_PERSON);
    std::vector<float> yaws;
    const Vector3 burglar = Burglar()->GetTransform()->Position();
    // Four samples, at 2, 4, 6 and 8 seconds, catch the orbit at different points of its swing. A
    // positive dot product means the rig stands less than 90 degrees off the burglar's facing.
    for (int i = 0; i < 4; ++i) {
        driver.RunFor(2.0);
        const Vector3 rig = Rig()->GetTransform()->Position();
        const Vector3 toRig = rig - burglar;
        EXPECT_GT(glm::dot(toRig, Burglar()->GetTransform()->Forward()), 0.0f) << "in front of the burglar";
        // The height is zeroed so that only the turn around the up axis is measured. The sign
        // tells the two sides apart, which is why the limit below is checked on the absolute
        // value.
        yaws.push_back(Math::SignedAngle(Burglar()->GetTransform()->Forward(), Vector3(toRig.x, 0, toRig.z), Math::UP));
        // It looks at the burglar's half height.
        const Vector3 toBurglar = glm::normalize(Burglar()->GetHalfHeightPos() - rig);
        // A dot product of 0.99 between unit vectors allows about 8 degrees of error.
        EXPECT_GT(glm::dot(Rig()->GetTransform()->Forward(), toBurglar), 0.99f);
    }
    for (float yaw : yaws) EXPECT_LE(std::abs(yaw), 22.5f + 0.5f);
    // Compares the samples at 2 and 8 seconds. A swing whose period divided those 6 seconds evenly
    // would come back to the same yaw and fail here although it moves.
    EXPECT_NE(yaws.front(), yaws.back()) << "it swings";
}

TEST_F(PlayerFollowerTest, TheFlyInEndsWithItsEventBeforeTheGameScreen) {
    BootToStartScreen();
    std::vector<std::string> order;
    // The handler notes whether the game screen is up at the moment of the event, which turns the
    // order of the two into a string that can be compared. The list is declared first, so it
    // outlives the subscription that writes to it.
    SVCore::Events::EventSubscription finished(GameplayEvents::StartCameraTransitionFinished, [&order] {
        order.push_back(std::string("finished, game screen ") + (Screens()->IsGameScreenActive() ? "up" : "not up"));
    });
    int maskChanges = 0;
    // Sampled before the press, so a mask switched in the very first frame of the fly-in still
    // counts as a change.
    bool lastDraws = DrawsTheBurglar();
    ASSERT_TRUE(Screens()->PlayButton()->Press());
    EXPECT_TRUE(Rig()->IsTransitioning());
    const double start = Engine::Time::ScaledTime();
    double switchedAt = -1.0;
    // The 3 second limit only keeps a fly-in that never ends from hanging the test; the check
    // after the loop reports that case.
    while (!Screens()->IsGameScreenActive() && Engine::Time::ScaledTime() - start < 3.0) {
        driver.Step();
        if (DrawsTheBurglar() != lastDraws) {
            ++maskChanges;
            lastDraws = DrawsTheBurglar();
            switchedAt = Engine::Time::ScaledTime() - start;
            EXPECT_EQ(BurglarAnim(), PlayerFollower::ANIM_UPRIGHT) << "together with the upright state";
        }
    }
    EXPECT_EQ(order, std::vector<std::string>{"finished, game screen not up"});
    EXPECT_TRUE(Screens()->IsGameScreenActive());
    EXPECT_EQ(maskChanges, 1);
    // The start value of -1 fails here if the mask never switched. The tolerance of 0.05 s is
    // three frames of 1/60 s.
    EXPECT_NEAR(switchedAt, 0.85, 0.05);
    EXPECT_FALSE(DrawsTheBurglar()) << "the burglar's body is hidden in play";
    EXPECT_FALSE(Rig()->IsTransitioning());
    // At the eye: the follow point.
    EXPECT_LT(glm::distance(Rig()->GetTransform()->Position(), Rig()->FollowPoint()), 1e-3f);
    EXPECT_NEAR(Rig()->GetTransform()->Position().y - Burglar()->GetTransform()->Position().y, Rig()->Offset().y, 1e-3f);
    // Ten more frames would bring out a second, late finish event.
    driver.Step(10);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(Screens()->Stack(), std::vector<ScreenID>{ScreenID::GAME_SCREEN});
}

TEST_F(PlayerFollowerTest, ARetryKeepsFollowingWithoutAFlyIn) {
    StartPlay();
    int finished = 0;
    // Subscribed after play has begun, so only a fly-in caused by the retry could be counted.
    SVCore::Events::EventSubscription onFinished(GameplayEvents::StartCameraTransitionFinished, [&finished] { ++finished; });
    Levels()->StageFailed();
    // The reset replaces the burglar, so the condition tests the pointer before asking whether the
    // new one is initialised.
    ASSERT_TRUE(driver.RunUntil([] { return Levels()->DidReset() && Burglar() && Burglar()->IsInitialised(); }, 30));
    driver.Step(90);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(Rig()->IsFollowing());
    EXPECT_FALSE(Rig()->IsTransitioning());
    EXPECT_LT(glm::distance(Rig()->GetTransform()->Position(), Rig()->FollowPoint()), 0.05f);
}

TEST_F(PlayerFollowerTest, LeansIntoSidewaysInputOnlyWithoutALock) {
    StartPlay();
    auto rigYaw = [] {
        // Euler angles wrap at 360, so the plain difference can be a full turn off: a rig at 5 and
        // a burglar at 355 give -350, which the loops bring to 10.
        float d = Rig()->GetTransform()->EulerAngles().y - Burglar()->GetTransform()->EulerAngles().y;
        while (d > 180.0f) d -= 360.0f;
        while (d < -180.0f) d += 360.0f;
        return d;
    };
    Drag(600.0f, 0.0f, 30);  // pure sideways, to the right
    EXPECT_NEAR(rigYaw(), PlayerFollower::SLIGHT_TURN_SPEED, 0.5f);
    Combat()->SetTarget(PlayerCombatHandler::LookTarget{Burglar()->GetTransform()->Position() + Vector3(0, 5, 40),
                                                        Burglar()->GetTransform()->Position() + Vector3(0, 9, 40)});
    // The finger is still down from the drag, so the sideways input goes on and only the lock can
    // have removed the lean.
    driver.Step(30);
    EXPECT_NEAR(rigYaw(), 0.0f, 0.5f) << "no lean with a lock";
    Lift();
}

TEST_F(PlayerFollowerTest, TheHeadBobsOnlyWhileWalkingScaledByTheFrameTime) {
    StartPlay();
    HeadBobber* bobber = Camera()->GetGameObject()->GetComponent<HeadBobber>();
    ASSERT_NE(bobber, nullptr);
    // The local height leaves out the movement of the rig itself, so only the bob is measured.
    auto height = [] { return Camera()->GetTransform()->LocalPosition().y; };
    driver.Step(20);
    EXPECT_EQ(height(), bobber->MidPoint()) << "standing still: at rest";
    float largestAt60 = 0.0f;
    Drag(0.0f, 800.0f, 60);
    // A sine passes through zero, so one frame could show no bob at all; the largest value over 60
    // frames is taken instead.
    for (int i = 0; i < 60; ++i) {
        driver.Step();
        largestAt60 = std::max(largestAt60, std::abs(height() - bobber->MidPoint()));
    }
    EXPECT_GT(largestAt60, 0.0f);
    // Bob = sin x smoothed frame time x amount x input strength (clamped to 1).
    EXPECT_LE(largestAt60, Engine::Time::SmoothDeltaTime() * 0.3f + 1e-4f);
    driver.SetFrameSeconds(1.0f / 30.0f);
    // These frames are not measured: the smoothed frame time needs a while to settle on the new
    // length. The factor of 1.5 below, instead of 2, leaves room for frames that miss the sine's
    // peak.
    driver.Step(30);
    float largestAt30 = 0.0f;
    for (int i = 0; i < 60; ++i) {
        driver.Step();
        largestAt30 = std::max(largestAt30, std::abs(height() - bobber->MidPoint()));
    }
    EXPECT_GT(largestAt30, largestAt60 * 1.5f) << "twice the frame time, about twice the bob";
    Lift();
    // One frame without input puts the head exactly at rest and the wave at zero, so the next walk
    // starts its sine from the beginning.
    driver.Step();
    EXPECT_EQ(height(), bobber->MidPoint());
    EXPECT_EQ(bobber->WaveTimer(), 0.0f);
}

}  // namespace
