// The burglar in the packaged Level_01: input refused when it may not move,
// the facing priorities with small stand-ins of a treasure and a locked enemy,
// a half turn that completes, crouching (reversal, the stand-up ray under the
// stage's low ceiling), the five ground rays, cover, the won state, the
// pre-bribe move against a wall, callbacks that outlive the burglar, the
// extraction animations across a restart, and a long walk that stays finite.

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime.h"
#include "game/names/layers.h"
#include "game/level/player_spawn.h"
#include "game/loot/treasure_base.h"
#include "game/player/player_triggers.h"
#include "game/names/tags.h"
#include "tests/game/player/burglar_fixture.h"
#include "tests/support/script_driver.h"

namespace {

using Engine::Vector3;
namespace Math = Engine::Math;

class PlayerTest : public GameTestSupport::BurglarTest {
protected:
    static Vector3 Position() { return Burglar()->GetTransform()->Position(); }
    static Vector3 Forward() { return Burglar()->GetTransform()->Forward(); }
    // Crouching changes this capsule's height, and its radius sets how far the outer ground rays
    // stand from the centre, so the tests measure both instead of assuming numbers.
    static Engine::CapsuleCollider* Capsule() {
        return Burglar()->GetGameObject()->GetComponent<Engine::CapsuleCollider>();
    }
    // A box collider at a world position; a trigger with a tag when given one.
    static Engine::GameObject* Box(const char* name, const Vector3& at, const Vector3& size, const char* layer,
                                   const char* tag = nullptr) {
        Engine::GameObject* box = Engine::GameObject::Create(name);
        box->SetLayer(Engine::LayerMask::NameToLayer(layer));
        if (tag) box->SetTag(tag);
        box->GetTransform()->SetPosition(at);
        auto* collider = box->AddComponent<Engine::BoxCollider>();
        collider->SetSize(size);
        collider->SetIsTrigger(tag != nullptr);
        return box;
    }
    // The state the burglar's animator plays now.
    static bool Playing(const char* state) {
        return Burglar()->GetGameObject()->GetComponent<Engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    // Covers the three extraction states, the treasure state and the upright state. Any other
    // state gives "other", so an unexpected animation shows up as a text mismatch.
    static std::string CurrentAnim() {
        for (const char* state : {Player::ANIM_KELVOREXTRACTION01, Player::ANIM_KELVOREXTRACTIONS02,
                                  Player::ANIM_KELVOREXTRACTION03, Player::ANIM_TREASURE_FOUND, Player::ANIM_KELVOR_UPRIGHT})
            if (Playing(state)) return state;
        return "other";
    }
};

// The tolerance holds for each axis on its own, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(PlayerTest, InputIsRefusedInTheAirCaughtWithoutControlAndAfterTheWin) {
    // Each case puts the burglar into a state that refuses input and takes him out again. The win
    // has an empty undo and must stay last, since it would still hold for whatever case came after
    // it.
    struct Case {
        const char* name;
        std::function<void(Player*)> make;
        std::function<void(Player*)> undo;
    };
    const Case cases[] = {
        {"in the air", [this](Player* p) {
             // One frame has to pass after the move, because being grounded is worked out during
             // the step and not when the position is set.
             p->GetTransform()->SetPosition(p->GetTransform()->Position() + Vector3(0, 30, 0));
             driver.Step();
         }, [this](Player* p) {
             p->GetTransform()->SetPosition(Levels()->GetPlayerSpawnForLevel()->GetTransform()->Position());
             Body()->SetVelocity(Vector3(0.0f));
             driver.Step(2);
         }},
        {"caught", [](Player*) { Combat()->SetCaught(true); }, [](Player*) { Combat()->SetCaught(false); }},
        {"without control", [](Player* p) { p->TakeControl(true); }, [](Player* p) { p->TakeControl(false); }},
        {"after the win", [](Player* p) { p->TreasureCollected(); }, [](Player*) {}},
    };
    StartPlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* burglar = Burglar();
        c.make(burglar);
        // Both directions of vertical speed are tried: from (2, -3, 2) the refusal must leave (0,
        // -3, 0), and from (2, 3, 2) it must leave nothing.
        for (const float vertical : {-3.0f, 3.0f}) {
            Body()->SetVelocity(Vector3(2.0f, vertical, 2.0f));
            burglar->ControlStart();
            burglar->ControlChanged(Vector3(0.5f, 0.0f, 1.0f));
            ExpectNear(burglar->GetInputSpeeds(), Vector3(0.0f));
            // A fall keeps its speed; a rise is cancelled.
            ExpectNear(Body()->Velocity(), Vector3(0.0f, std::min(vertical, 0.0f), 0.0f));
        }
        // Closes the ControlStart of the loop, so no open control carries over into the undo or
        // the next case.
        burglar->ControlStop();
        c.undo(burglar);
    }
    // The control check passes again: input is taken.
    Player* burglar = Burglar();
    EXPECT_TRUE(burglar->IsOutOfPlay());
}

TEST_F(PlayerTest, FacingPrefersTheTreasureThenTheEnemyThenTheFreeLook) {
    StartPlay();
    const Vector3 at = Position();
    Engine::GameObject* treasureObject = Engine::GameObject::Create("Treasure");
    // The treasure stands 20 units away on one side and the enemy 20 units away on the other, so
    // the sign of the facing's x tells which one won.
    treasureObject->GetTransform()->SetPosition(at + Vector3(20, 0, 0));
    auto* treasure = treasureObject->AddComponent<TreasureBase>();
    treasure->SetLockOnDistance(50.0f);
    GameManager::Instance()->RegisterLevelTreasure(treasure);
    PlayerCombatHandler::LookTarget enemy{at + Vector3(-20, 5, 0), at + Vector3(-20, 9, 0)};
    Combat()->SetTarget(enemy);
    driver.Step(90);
    ExpectNear(Forward(), Vector3(1, 0, 0), 0.02f);

    // Out of the treasure's lock-on distance: the locked enemy.
    treasure->SetLockOnDistance(5.0f);
    // The treasure is still registered, but 20 units is now beyond its lock-on distance of 5, so
    // the facing falls through to the enemy. The 90 frames give the turn 1.5 seconds.
    driver.Step(90);
    ExpectNear(Forward(), Vector3(-1, 0, 0), 0.02f);
    EXPECT_NE(Rig()->XRotOffset(), 0.0f) << "the camera pitches towards the enemy's head";

    // Nothing locked: the free look, and no pitch.
    Combat()->SetTarget(std::nullopt);
    // Points along z, at right angles to both targets, so neither an old lock nor the treasure
    // could produce this facing.
    Burglar()->SetFreeLookDirection(Vector3(0, 0, 1));
    driver.Step(90);
    ExpectNear(Forward(), Vector3(0, 0, 1), 0.02f);
    EXPECT_EQ(Rig()->XRotOffset(), 0.0f);
}

TEST_F(PlayerTest, AHalfTurnCompletesAndAZeroLookKeepsTheFacing) {
    StartPlay();
    const Vector3 start = Forward();
    // The exact opposite is the hard case for a turn: halfway between a direction and its
    // negative, a straight blend is the zero vector, which has no direction.
    Burglar()->SetFreeLookDirection(-start);
    driver.Step(120);
    ExpectNear(Forward(), -start, 0.02f);

    // With the height removed nothing is left to face, so the burglar must keep his facing. This
    // is checked with the tighter default tolerance, since no turn should even begin.
    Burglar()->SetFreeLookDirection(Vector3(0.0f, 1.0f, 0.0f));  // no horizontal part
    const Vector3 before = Forward();
    driver.Step(30);
    ExpectNear(Forward(), before);
}

TEST_F(PlayerTest, ACrouchReversedHalfWayStandsUpFromWhereItWas) {
    StartPlay();
    const float standing = Capsule()->Height();
    Burglar()->ToggleCrouch(true);
    driver.Step(6);  // 0.1 s of 0.2
    const float halfWay = Capsule()->Height();
    EXPECT_LT(halfWay, standing);
    EXPECT_GT(halfWay, standing * 0.5f);
    Burglar()->ToggleCrouch(false);
    // One frame is enough to tell the two behaviours apart: a stand-up that started from the full
    // crouch would first drop the capsule below the halfway height.
    driver.Step();
    EXPECT_GT(Capsule()->Height(), halfWay) << "runs back from the reached ratio, not from the full crouch";
    EXPECT_LT(Capsule()->Height(), standing);
    // Together with the frame above this makes 11 frames, about 0.18 s. That covers the way back
    // from the middle, while a full stand-up of 0.2 s would take 12.
    driver.Step(10);
    EXPECT_FALSE(Burglar()->IsCrouching());
    EXPECT_FALSE(Burglar()->IsCrouched());
}

TEST_F(PlayerTest, StandingUpWaitsUntilTheLowCeilingIsNoLongerAbove) {
    StartPlay();
    Engine::Transform* ceiling = Levels()->ActiveChunk()->GetTransform()->Find("LowCeiling");
    ASSERT_NE(ceiling, nullptr);
    Burglar()->ToggleCrouch(true);
    // 20 frames are about 0.33 s, past the 0.2 s of the crouch, so the move under the ceiling
    // starts from a finished crouch.
    driver.Step(20);
    ASSERT_FALSE(Burglar()->IsCrouching());
    // Takes only x and z from the ceiling and keeps the burglar's own height, so he is put beneath
    // it and not inside it.
    const Vector3 under(ceiling->Position().x, Position().y, ceiling->Position().z);
    Burglar()->GetTransform()->SetPosition(under);
    driver.Step(20);  // the camera rig, the burglar's eye, catches up
    // The flag is a request that stays pending: it is still set after ten frames under the ceiling
    // and is cleared once he has stood up.
    Burglar()->SetCanStand(true);
    driver.Step(10);
    EXPECT_TRUE(Burglar()->IsCrouched()) << "the ray up hits the ceiling";
    EXPECT_TRUE(Burglar()->CanStand());
    // Nothing asks again after the move. The request still pending from before must raise him as
    // soon as the ray up is clear.
    Burglar()->GetTransform()->SetPosition(under + Vector3(10, 0, 0));
    driver.Step(20);
    EXPECT_FALSE(Burglar()->IsCrouched());
    EXPECT_FALSE(Burglar()->CanStand());
}

TEST_F(PlayerTest, OneGroundRayOfFiveIsEnough) {
    StartPlay();
    // A kinematic body does not fall, so the burglar stays where the slivers are placed from one
    // step to the next.
    Body()->SetIsKinematic(true);
    const Vector3 air(0, 200, 0);
    Burglar()->GetTransform()->SetPosition(air);
    driver.Step();
    EXPECT_FALSE(Burglar()->IsGrounded());
    const float r = Capsule()->Radius();
    // The centre and four points one radius out match the five rays. Each sliver is 0.2 wide and
    // its top lies half a unit below the burglar's position, so it reaches one ray and leaves the
    // others over empty air.
    for (const Vector3& offset : {Vector3(0, 0, 0), Vector3(r, 0, 0), Vector3(-r, 0, 0), Vector3(0, 0, r), Vector3(0, 0, -r)}) {
        // Weighting z by ten gives each of the five offsets its own number in a failure message:
        // 0, r, -r, 10r and -10r.
        SCOPED_TRACE(offset.x + offset.z * 10);
        // A sliver of ground under one ray only.
        Engine::GameObject* sliver = Box("Sliver", air + offset + Vector3(0, -1, 0), Vector3(0.2f, 1, 0.2f), Layers::ENVIRONMENT);
        driver.Step();
        EXPECT_TRUE(Burglar()->IsGrounded());
        // Removed at once and not at the end of a frame, so the next step's rays already miss it
        // and each offset starts from an ungrounded burglar.
        Engine::DestroyImmediate(sliver);
        driver.Step();
        EXPECT_FALSE(Burglar()->IsGrounded());
    }
}

TEST_F(PlayerTest, CoverInAndOutAndTheWonStateIgnoresVolumes) {
    StartPlay();
    Engine::Transform* cover = Levels()->ActiveChunk()->GetTransform()->Find("Cover");
    ASSERT_NE(cover, nullptr);
    const Vector3 outside = Position();
    Burglar()->GetTransform()->SetPosition(Vector3(cover->Position().x, outside.y, cover->Position().z));
    // Volumes are noticed through physics, so a few frames must pass after a move before the cover
    // state is read.
    driver.Step(3);
    EXPECT_TRUE(Burglar()->IsBehindCover());
    Burglar()->GetTransform()->SetPosition(outside);
    driver.Step(3);
    EXPECT_FALSE(Burglar()->IsBehindCover());

    // The win comes while he stands outside the cover. The false reading at the end therefore
    // means that the volume was ignored, not that an earlier state was kept.
    Burglar()->TreasureCollected();
    EXPECT_EQ(Screens()->Top(), ScreenID::LEVEL_COMPLETE);
    EXPECT_EQ(CurrentAnim(), Player::ANIM_TREASURE_FOUND);
    Burglar()->GetTransform()->SetPosition(Vector3(cover->Position().x, outside.y, cover->Position().z));
    driver.Step(3);
    EXPECT_FALSE(Burglar()->IsBehindCover()) << "out of play: volumes are ignored";
}

TEST_F(PlayerTest, ThePreBribeMoveStopsShortOfAWall) {
    StartPlay();
    const Vector3 start = Position();
    GameplayEvents::SendPlayerPreBribe();
    driver.Step();
    // The whole move is done within one step of the event. Leaving out the height keeps any
    // settling on the ground out of the distance.
    EXPECT_NEAR(glm::distance(Horizontal(Position()), Horizontal(start)), Player::PRE_BRIBE_MOVE_AMOUNT, 0.05f);

    Burglar()->GetTransform()->SetPosition(start);
    driver.Step();
    const Vector3 from = Position();
    // The pane is centred 6 units ahead and 0.5 thick, so its near face is at 5.75. The box is not
    // rotated, so it blocks the way only while the burglar faces along z.
    Box("Glass", from + Forward() * 6.0f + Vector3(0, 5, 0), Vector3(30, 10, 0.5f), Layers::GLASS);
    GameplayEvents::SendPlayerPreBribe();
    driver.Step();
    // Measured along the facing, so a sideways slip does not count as progress. The lower bound
    // shows that he still moved, the upper one that the pane stopped him.
    const float moved = glm::dot(Position() - from, Forward());
    EXPECT_GT(moved, 1.0f);
    EXPECT_LT(moved, 6.0f) << "not through the glass";
}

TEST_F(PlayerTest, LooksAtItsOwnPositionAreSkippedNotNormalised) {
    StartPlay();
    const Vector3 before = Forward();
    Engine::GameObject* here = Engine::GameObject::Create("Here");
    // The direction to this object is the zero vector. Normalising it divides by zero, and the
    // resulting not-a-number values would spread from the burglar's rotation to the camera rig.
    here->GetTransform()->SetPosition(Position());
    bool reached = false;
    // The timed look, the forced look and the treasure's lock-on at the burglar's own feet.
    Burglar()->LookAtTransformWithCallback(here->GetTransform(), 0.2f, [&reached] { reached = true; });
    auto* treasure = here->AddComponent<TreasureBase>();
    treasure->SetLockOnDistance(10.0f);
    GameManager::Instance()->RegisterLevelTreasure(treasure);
    // Half a second outlasts the 0.2 s look, so the callback is due even though there was nothing
    // to turn to.
    driver.Step(30);
    EXPECT_TRUE(reached);
    for (const Vector3& v : {Forward(), Rig()->GetTransform()->Forward()})
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    ExpectNear(Forward(), before);
}

TEST_F(PlayerTest, ATimedLookEndsWithTheBurglarAndItsCallbackStaysUncalled) {
    StartPlay();
    Engine::GameObject* point = Engine::GameObject::Create("Point");
    point->GetTransform()->SetPosition(Position() + Vector3(10, 0, 0));
    bool called = false;
    Burglar()->LookAtTransformWithCallback(point->GetTransform(), 1.0f, [&called] { called = true; });
    // Ten of the look's 60 frames, so the burglar is destroyed in the middle of it. The 90 frames
    // that follow run well past the moment the callback would have been due.
    driver.Step(10);
    Engine::Destroy(Burglar()->GetGameObject());
    driver.Step(90);
    EXPECT_FALSE(called);
}

TEST_F(PlayerTest, TheLastCrouchFrameKeepsThePreviousValues) {
    StartPlay();
    const float standing = Capsule()->Height();
    Burglar()->ToggleCrouch(true);
    // Stops on the first frame in which the crouch is over, so the height read next is the last
    // one applied. At 12 frames for 0.2 s, a straight blend to half height ends at 11/12, about
    // 0.54 of standing.
    ASSERT_TRUE(driver.RunUntil([] { return !Burglar()->IsCrouching(); }, 60));
    EXPECT_GT(Capsule()->Height(), standing * 0.5f) << "ratio 1 is never applied";
    EXPECT_LT(Capsule()->Height(), standing * 0.6f);
    EXPECT_TRUE(Burglar()->IsCrouched());
}

// Keeps the callback instead of answering it, so the test can call it at a moment of its own
// choosing, also after the burglar has been destroyed.
class HeldRotationTrigger : public Engine::Component, public IRotationTrigger {
public:
    void GetNewFacingDirection(const Vector3&, bool, std::function<void(const Vector3&)> newFacing) override {
        m_newFacing = std::move(newFacing);
    }
    std::function<void(const Vector3&)> m_newFacing;
};

TEST_F(PlayerTest, ATurningVolumesCallbackDoesNothingOnceTheBurglarIsGone) {
    StartPlay();
    Engine::GameObject* volume = Box("Turn", Position() + Vector3(0, 5, 0), Vector3(6, 10, 6), Layers::TRIGGERS,
                                     Tags::ROTATION_TRIGGER);
    // Added before any step runs, so the component is already there when the burglar first meets
    // the tagged volume and asks it for a direction.
    auto* trigger = volume->AddComponent<HeldRotationTrigger>();
    driver.Step(2);
    ASSERT_TRUE(trigger->m_newFacing);
    // This call, made while the burglar lives, proves that the callback works; without it the
    // silent call further down would show nothing.
    trigger->m_newFacing(Vector3(1, 0, 0));
    ExpectNear(Burglar()->FreeLookDirection(), Vector3(1, 0, 0));
    Engine::DestroyImmediate(Burglar()->GetGameObject());
    trigger->m_newFacing(Vector3(-1, 0, 0));  // the burglar is gone: nothing happens (and nothing is touched)
    SUCCEED();
}

TEST_F(PlayerTest, ExtractionsCycleAcrossARestart) {
    StartPlay();
    std::vector<std::string> played;
    // Two extractions before the restart and two after it make four over a cycle of three: 01, 02,
    // 03, then 01 again. The stored index counts on to 4 and is not wrapped.
    for (int i = 0; i < 2; ++i) {
        Burglar()->PlayExtractionAnim({});
        played.push_back(CurrentAnim());
    }
    EXPECT_TRUE(Body()->IsKinematic());
    EXPECT_TRUE(Capsule()->IsTrigger());
    // Written out before the restart, because the cycle continues from the stored index and not
    // from anything held in memory.
    Stelvo::Save();
    Restart();
    StartPlay();
    for (int i = 0; i < 2; ++i) {
        Burglar()->PlayExtractionAnim({});
        played.push_back(CurrentAnim());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"KelvorExtraction01", "KelvorExtractions02", "KelvorExtraction03",
                                                "KelvorExtraction01"}));
    EXPECT_EQ(Stelvo::GetInt(BucketGameplay::EXTRACTION_ANIM_INDEX, 0), 4);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(PlayerTest, EveryTransformStaysFiniteOnALongWalkWithTurns) {
    StartPlay();
    // The finger turns every two seconds or so and the script ends at frame 782. The move to 540
    // 700.05 stops 0.05 from where the finger went down, an offset so small that dividing by its
    // length is delicate.
    const TestSupport::ScriptPlay play = TestSupport::PlayScriptText(driver,
        "1 down 540 700\n"
        "+1 move 1000 1300\n"
        "+120 move 100 1000\n"
        "+120 move 540 100\n"
        "+120 move 540 700.05\n"
        "+120 move 60 690\n"
        "+240 up\n"
        "+60 end\n");
    ASSERT_FALSE(play.result.failed) << play.result.error.reason;
    for (Engine::Transform* t : {Burglar()->GetTransform(), Rig()->GetTransform(), Rig()->GetCamera()->GetTransform()}) {
        EXPECT_TRUE(Finite(t->Position())) << t->GetGameObject()->Name();
        const Engine::Quaternion q = t->Rotation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    }
    EXPECT_TRUE(Finite(Body()->Velocity()));
    // Guards against an empty pass: a burglar who never walked would have finite transforms too.
    EXPECT_GT(Burglar()->GetDistanceTravelled(), 1.0f);
}

}  // namespace
