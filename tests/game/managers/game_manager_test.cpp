// The game manager's control hint, caught light pulse, stage time, start-up
// duties, and the time stopper.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/events/event_subscription.h"
#include "core/handles/handle_target.h"
#include "core/ui/screens/screen_manager.h"
#include "engine/render/render_settings.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "game/events/gameplay_events.h"
#include "game/managers/time_stopper.h"
#include "game/upgrades/upgrade_setup.h"
#include "platform/clock.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "tests/game/managers/game_manager_fixture.h"

namespace GameManagerTest {
namespace {

using Engine::Color;
using Engine::RenderSettings;
using Engine::Vector3;
using Gameplay = SVGameSettings::GameSettings::GameSettings::GameplaySettings;

// ---- control hint ----

class ControlHintTest : public GameManagerTest {
protected:
    // The section is filled before the manager and burglar exist. The last frame records the
    // burglar's start at its spawn position, and every distance in these tests is measured from
    // there.
    void SetUp() override {
        GameManagerTest::SetUp();
        Document().gameplaySettings = std::make_shared<Gameplay>();
        Document().gameplaySettings->hideControlFTUEAfterXDistance = 20;
        m_onHide = SVCore::Events::EventSubscription(GameplayEvents::HideFTUE, [this] { ++hidden; });
        manager = MakeManager();
        player = MakePlayer(manager);
        driver.Step();  // the burglar starts where it stands
    }
    // Moves the burglar to x and lets it and the manager see it.
    void WalkTo(float x) {
        player->GetTransform()->SetPosition({x, 0.0f, 0.0f});
        // Two frames, so that the outcome does not hang on which of the two updates first.
        driver.Step(2);
    }
    GameManager* manager = nullptr;
    Player* player = nullptr;
    int hidden = 0;

private:
    // The callback captures the fixture and writes to hidden, so the subscription is a member
    // declared after hidden: it is destroyed first and cannot call into a dead counter.
    SVCore::Events::EventSubscription m_onHide;
};

TEST_F(ControlHintTest, TheHintIsHiddenOncePerStageWhenTheBurglarHasWalkedFarEnough) {
    WalkTo(25.0f);
    EXPECT_EQ(hidden, 0) << "no stage generated yet: nothing is watched";
    // Back to the start before the event; otherwise the 25 units already walked would hide the
    // hint on the stage's first frame.
    WalkTo(0.0f);
    GameplayEvents::SendLevelGeneratedEvent();
    WalkTo(19.5f);
    EXPECT_EQ(hidden, 0) << "not far enough";
    EXPECT_FLOAT_EQ(manager->PlayerDistanceFromStart(), 19.5f);
    WalkTo(20.0f);
    EXPECT_EQ(hidden, 1) << "at the distance itself";
    WalkTo(30.0f);
    WalkTo(40.0f);
    EXPECT_EQ(hidden, 1) << "once per stage";
    // The event does not move the recorded start. The burglar still stands at x = 40, already past
    // 20, so a single frame is enough for the second hide.
    GameplayEvents::SendLevelGeneratedEvent();
    driver.Step();
    EXPECT_EQ(hidden, 2) << "the next stage watches again";
}

// The burglar stays at x = 25 throughout, beyond the limit of 20, so whether the hint hides again
// depends only on what switches the watch back on: the bribe does, the catch before it does not.
TEST_F(ControlHintTest, ABribeWatchesTheDistanceAgain) {
    GameplayEvents::SendLevelGeneratedEvent();
    WalkTo(25.0f);
    ASSERT_EQ(hidden, 1);
    GameplayEvents::SendPlayerCaughtEvent("Guard");
    driver.Step();
    EXPECT_EQ(hidden, 1) << "a catch alone does not";
    GameplayEvents::SendPlayerBribed();
    driver.Step();
    EXPECT_EQ(hidden, 2);
}

TEST_F(ControlHintTest, ADistanceOf0HidesTheHintOnTheFirstFrameOfAStage) {
    // Changed after the manager was made and still effective: the limit is not fixed when the
    // manager is created.
    Document().gameplaySettings->hideControlFTUEAfterXDistance = 0;
    GameplayEvents::SendLevelGeneratedEvent();
    // The event only starts the watch; the comparison waits for the next frame, where 0 >= 0
    // holds, and hiding the hint ends the watch.
    EXPECT_EQ(hidden, 0);
    driver.Step();
    EXPECT_EQ(hidden, 1) << "a burglar that never moved";
    EXPECT_FALSE(manager->IsWatchingPlayerDistance());
}

TEST_F(ControlHintTest, ABurglarThatNeverMovesKeepsTheHint) {
    GameplayEvents::SendLevelGeneratedEvent();
    driver.Step(100);
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(manager->IsWatchingPlayerDistance());
}

TEST_F(ControlHintTest, WithoutTheGameplaySectionTheSectionDefaultHoldsAndTheHintShows) {
    Document().gameplaySettings.reset();
    GameplayEvents::SendLevelGeneratedEvent();
    // The expected limit comes from a freshly constructed section, so the test follows the default
    // if it changes: one unit short keeps the hint, the exact distance hides it.
    WalkTo(static_cast<float>(Gameplay().hideControlFTUEAfterXDistance) - 1.0f);
    EXPECT_EQ(hidden, 0);
    WalkTo(static_cast<float>(Gameplay().hideControlFTUEAfterXDistance));
    EXPECT_EQ(hidden, 1);
}

TEST_F(ControlHintTest, WithoutABurglarTheDistanceIs0AndNothingIsHidden) {
    Engine::Destroy(player->GetGameObject());
    driver.Step();
    // With a limit of 0 a distance of 0 would be enough, so only the absence of a burglar can keep
    // the count at 0 here.
    Document().gameplaySettings->hideControlFTUEAfterXDistance = 0;
    GameplayEvents::SendLevelGeneratedEvent();
    driver.Step();
    EXPECT_EQ(manager->GetPlayer(), nullptr);
    EXPECT_EQ(manager->PlayerDistanceFromStart(), 0.0f);
    EXPECT_EQ(hidden, 0);
}

TEST_F(ControlHintTest, TheRigReceivesTheRegisteredBurglar) {
    ASSERT_NE(manager->GetPlayerFollower(), nullptr);
    EXPECT_EQ(manager->GetPlayerFollower()->GetPlayer(), player);
    EXPECT_EQ(manager->GetPlayer(), player);
}

// ---- caught light pulse ----

class LightPulseTest : public GameManagerTest {
protected:
    void SetUp() override {
        GameManagerTest::SetUp();
        RenderSettings::SetAmbientSkyColor(SCENE_SKY);
        RenderSettings::SetAmbientEquatorColor(SCENE_EQUATOR);
        manager = MakeManager();
        // A quarter swing of the pulse per frame: sin(t x 5) = 1 after pi/10 s.
        driver.SetFrameSeconds(QUARTER);
        driver.Step();
    }
    // Compares red and blue of both ambient colours, with a tolerance because the expected values
    // come from a rounded sine and interpolation.
    static void ExpectAmbient(const Color& sky, const Color& equator, const std::string& what) {
        const Color s = RenderSettings::AmbientSkyColor(), e = RenderSettings::AmbientEquatorColor();
        EXPECT_NEAR(s.r, sky.r, 1e-4f) << what;
        EXPECT_NEAR(s.b, sky.b, 1e-4f) << what;
        EXPECT_NEAR(e.r, equator.r, 1e-4f) << what;
        EXPECT_NEAR(e.b, equator.b, 1e-4f) << what;
    }
    static inline const float QUARTER = 3.14159265f / 10.0f;
    static constexpr Color SCENE_SKY{0.2f, 0.2f, 0.2f, 1.0f};
    static constexpr Color SCENE_EQUATOR{0.4f, 0.4f, 0.4f, 1.0f};
    GameManager* manager = nullptr;
};

TEST_F(LightPulseTest, ACatchSwingsTheAmbientLightBetweenTheSceneAndTheCaughtColours) {
    GameplayEvents::SendPlayerCaughtEvent("CCTV");
    EXPECT_TRUE(manager->IsPulsing());
    // The share of the caught colours is (1 + sin(t x 5)) / 2, with t counted from the catch. Four
    // quarter swings give sines of 1, 0, -1 and 0, hence 1, 0.5, 0 and 0.5; the pulse therefore
    // sets out from halfway, not from the scene's colours.
    const std::vector<std::pair<float, std::string>> swing = {
        {1.0f, "a quarter swing: the caught colours"},
        {0.5f, "half a swing: halfway"},
        {0.0f, "three quarters: the scene's colours"},
        {0.5f, "a whole swing: halfway again"},
    };
    for (const auto& [s, what] : swing) {
        driver.Step();
        ExpectAmbient(Color::Lerp(SCENE_SKY, CAUGHT_SKY, s), Color::Lerp(SCENE_EQUATOR, CAUGHT_EQUATOR, s), what);
    }
}

TEST_F(LightPulseTest, AGeneratedStageOrABribeEndsThePulseOnTheSceneColours) {
    // The second pass catches the burglar again after the first pulse has ended, so it also shows
    // that a pulse can restart.
    for (const std::string end : {"stage generated", "bribed"}) {
        SCOPED_TRACE(end);
        GameplayEvents::SendPlayerCaughtEvent("Laser");
        driver.Step();
        // Proves the light has really left the scene's colours; without this the checks after the
        // end could pass with no pulse at all.
        ASSERT_NE(RenderSettings::AmbientSkyColor(), SCENE_SKY);
        if (end == "bribed")
            GameplayEvents::SendPlayerBribed();
        else
            GameplayEvents::SendLevelGeneratedEvent();
        EXPECT_FALSE(manager->IsPulsing());
        // Three frames, not two: a pulse still running would be back on the scene's colours after
        // three quarters and pass unnoticed, but after the fourth it stands halfway.
        driver.Step(3);
        // Compared exactly, unlike the swing: the scene's colours must come back as they were,
        // with no remainder of the interpolation.
        EXPECT_EQ(RenderSettings::AmbientSkyColor(), SCENE_SKY);
        EXPECT_EQ(RenderSettings::AmbientEquatorColor(), SCENE_EQUATOR);
    }
}

// ---- stage time ----

TEST_F(GameManagerTest, TheLevelTimeCountsFromTheGeneratedStage) {
    int64_t now = 1'700'000'000'000;
    // The clock reads now by reference, so adding to it moves the time in milliseconds without
    // running a frame.
    Platform::Clock::SetNowSource([&now] { return now; });
    GameManager* manager = MakeManager();
    GameplayEvents::SendLevelGeneratedEvent();
    now += 3'500;
    EXPECT_EQ(manager->GetLevelTime(), 3'500);
    // Restarts the count: the result below is 20, not 3'520.
    GameplayEvents::SendLevelGeneratedEvent();
    now += 20;
    EXPECT_EQ(manager->GetLevelTime(), 20);
}

// ---- start-up duties ----

class RecordingUpgradeSetup : public SVCore::HandleTarget, public IUpgradeSetup {
public:
    // Counts instead of setting a flag, so that a repeated call would show.
    void Config() override { ++configured; }
    int configured = 0;
};

TEST_F(GameManagerTest, ItHandsTheScreenStackItsCanvasAndConfiguresTheUpgradesWhenItStarts) {
    RecordingUpgradeSetup upgrades;
    UpgradeSetup::Install(&upgrades);
    Engine::GameObject* object = Engine::GameObject::Create("GameManager");
    // Kept inactive while it is assembled, so that the manager wakes only once its canvas is set.
    // Activating it hands the canvas over at once, before any frame runs.
    object->SetActive(false);
    auto* canvas = object->AddComponent<Engine::Canvas>();
    auto* manager = object->AddComponent<GameManager>();
    manager->SetCanvas(canvas);
    object->SetActive(true);
    ASSERT_NE(SVUserInterface::ScreenManager::Instance(), nullptr);
    EXPECT_EQ(SVUserInterface::ScreenManager::Instance()->GetCanvas(), canvas);
    EXPECT_EQ(upgrades.configured, 0) << "on start, not on creation";
    // Several frames, to show that the upgrades are configured once and not on each frame.
    driver.Step(3);
    EXPECT_EQ(upgrades.configured, 1);
    EXPECT_TRUE(manager->FirstBoot());
}

TEST_F(GameManagerTest, AManagerMadeOnDemandLeavesTheStacksCanvasAlone) {
    Engine::GameObject* object = Engine::GameObject::Create("Canvas");
    auto* canvas = object->AddComponent<Engine::Canvas>();
    // Set before the manager exists: a manager made by Instance() has been given no canvas and
    // must not replace this one with null.
    SVUserInterface::ScreenManager::Instance()->SetRootCanvas(canvas);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(SVUserInterface::ScreenManager::Instance()->GetCanvas(), canvas);
    driver.Step();  // and starts without an upgrade set-up installed
}

// ---- time stopper ----

TEST_F(GameManagerTest, ATimeStopperStopsTimeAndRestoresTheScaleItSaved) {
    // A scale other than the usual 1, so that restoring the saved value cannot be mistaken for a
    // reset to normal speed.
    Engine::Time::SetTimeScale(0.5f);
    Engine::GameObject* object = Engine::GameObject::Create("Pause");
    auto* stopper = object->AddComponent<TimeStopper>();
    // No frame has run yet: adding the component is enough to save the scale and stop time.
    EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
    EXPECT_EQ(stopper->SavedTimeScale(), 0.5f);
    Engine::Time::SetTimeScale(2.0f);
    Engine::Destroy(object);
    // The destruction is carried out at the end of the frame, and the saved scale returns with it.
    driver.Step();
    EXPECT_EQ(Engine::Time::TimeScale(), 0.5f) << "the saved scale, not the one set in between";
}

}  // namespace
}  // namespace GameManagerTest
