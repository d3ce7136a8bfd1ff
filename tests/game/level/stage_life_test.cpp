// A stage's life on the frame driver with the packaged boot scene, pieces and
// level list: the start screen and Play, the treasure and the waiting stage,
// collection and adoption, a failure (reported once however often it is
// called) and the retry, the end stage leading to the next world, a restart
// of the application, and play past the last world. Each step checks the
// gameplay events, the progression reports and the saved counters.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/events/event_subscription.h"
#include "core/stats/use_stats_manager.h"
#include "engine/transform.h"
#include "game/events/gameplay_events.h"
#include "game/difficulty/dynamic_difficulty.h"
#include "game/level/player_spawn.h"
#include "settings/facade/stelvo.h"
#include "template/level/scenario_manager.h"
#include "template/progress/game_progress_manager.h"
#include "tests/game/game_fixture.h"

namespace {

using SVGameplay::GameProgressManager;
using SVGameplayDeprecated::ScenarioManager;
using Events = std::vector<std::string>;

class StageLifeTest : public GameTestSupport::GameTest {
protected:
    void Boot() {
        m_subscriptions.clear();
        Listen(GameplayEvents::LevelGeneratedEvent, "generated");
        Listen(GameplayEvents::GameStarted, "started");
        Listen(GameplayEvents::RestartedGame, "restarted");
        Listen(GameplayEvents::DestroyTreasureItemEvent, "treasure item");
        Listen(GameplayEvents::LevelCompleteMoveForward, "move forward");
        BootGame();
    }
    void Listen(SVCore::Events::Event<>& event, const char* name) {
        m_subscriptions.emplace_back(event, [this, name] { m_events.push_back(name); });
    }
    Events TakeEvents() { return std::exchange(m_events, {}); }
    std::vector<std::string> TakeReports() {
        std::vector<std::string> out;
        for (const auto& p : m_router->progressions)
            out.push_back(std::to_string(p.level) + "/" + std::to_string(p.stage) + " " +
                          (p.state == Stelvo::ProgressState::START      ? "start"
                           : p.state == Stelvo::ProgressState::COMPLETE ? "complete"
                                                                        : "fail"));
        EXPECT_EQ(m_records->sent.size(), m_router->progressions.size());
        m_router->progressions.clear();
        m_records->sent.clear();
        return out;
    }
    // The start screen's Play, pressed as a front end presses it.
    void Play() {
        ASSERT_EQ(Screens()->Top(), ScreenID::START_SCREEN);
        ASSERT_TRUE(Screens()->PlayButton()->Press());
        EXPECT_TRUE(Screens()->Stack().empty());
        Screens()->PushScreen(ScreenID::GAME_SCREEN);  // the camera rig, once its start move ends
    }
    // The burglar reaches the treasure: the events of the treasure and the level-complete screen.
    void TakeTreasure() {
        GameplayEvents::SendLevelCompleteEvent();
        GameplayEvents::SendTreasureTakenEvent();
        Screens()->ReplaceScreen(ScreenID::LEVEL_COMPLETE);
        driver.Step();
    }
    void Collect() { ASSERT_TRUE(Screens()->CollectButton()->Press()); }
    // The vault's exit: the start screen, and the current level loaded again.
    void LeaveThroughTheVault() {
        Screens()->ReplaceScreen(ScreenID::START_SCREEN);
        Levels()->LoadCurrentLevel(true, true);
        driver.Step(2);
    }
    std::string LoadedRoot() const {
        auto* root = Levels()->ActiveChunk();
        return root ? root->GetGameObject()->Name() : std::string("none");
    }
    static int Plays() { return SVCore::Kestrun::Core()->GetUseStats()->GetTotalNumberOfPlays(); }

    Events m_events;
    std::vector<SVCore::Events::EventSubscription> m_subscriptions;
};

TEST_F(StageLifeTest, FromTheFirstStageThroughBothWorldsAndARestart) {
    Boot();
    // Booted: the first stage waits behind its start screen with its burglar on the spawn point.
    EXPECT_EQ(TakeEvents(), Events{"generated"});
    EXPECT_EQ(LoadedRoot(), "Level_01");
    EXPECT_EQ(Screens()->Stack(), std::vector<ScreenID>{ScreenID::START_SCREEN});
    ASSERT_NE(Levels()->ActivePlayer(), nullptr);
    EXPECT_TRUE(Levels()->ActivePlayer()->IsInitialised());
    EXPECT_EQ(Levels()->ActivePlayer()->GetGameObject()->GetTransform()->Position(),
              Levels()->GetPlayerSpawnForLevel()->GetTransform()->Position());
    EXPECT_TRUE(Levels()->ActivePlayer()->GetTransform()->IsChildOf(Levels()->ActiveChunk()->GetTransform()));
    EXPECT_FALSE(Screens()->CollectButton()->IsInteractable());

    Play();
    EXPECT_EQ(TakeEvents(), Events{"started"});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0/0 start"});
    EXPECT_EQ(Plays(), 1);
    EXPECT_TRUE(Screens()->IsGameScreenActive());
    EXPECT_FALSE(Screens()->PlayButton()->Press()) << "Play only on the start screen";
    EXPECT_EQ(Plays(), 1);

    // The treasure pre-generates the next stage behind this one.
    TakeTreasure();
    EXPECT_TRUE(Levels()->StageInWaiting());
    EXPECT_EQ(Levels()->LoadedSceneName(), "Level_02");
    EXPECT_EQ(ScenarioManager::Instance()->GetChunksForLevel(0).size(), 1u) << "the current stage stays";
    EXPECT_EQ(ScenarioManager::Instance()->GetChunksForLevel(1).size(), 1u);
    Collect();
    EXPECT_FALSE(Screens()->CollectButton()->Press()) << "one collection per level-complete screen";
    EXPECT_EQ(TakeEvents(), (Events{"treasure item", "move forward"}));
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0/0 complete"});
    EXPECT_EQ(Stelvo::GetInt(LevelManager::COMPLETED_STAGE_COUNT, -1), 2) << "absent read as 1, then one more";
    EXPECT_EQ(GameProgressManager::CurrentStage(), 1);

    // The waiting stage becomes current: no new load, a new burglar, the start screen from the vault.
    LeaveThroughTheVault();
    EXPECT_EQ(TakeEvents(), Events{"generated"});
    EXPECT_EQ(LoadedRoot(), "Level_02");
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("Level_01").IsValid());
    EXPECT_NE(Levels()->ActivePlayer(), nullptr);
    Play();
    TakeEvents();
    TakeReports();

    // Caught, and the failure reported twice by two catchers: one report, one restart, one difficulty step.
    const Engine::Vector3 firstCopy = Levels()->ActiveChunk()->GetTransform()->Position();
    Engine::LogCapture log;
    Levels()->StageFailed();
    Levels()->StageFailed();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "already failed"));
    EXPECT_EQ(TakeEvents(), Events{"restarted"});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0/1 fail"});
    EXPECT_EQ(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel, 1);
    // One frame later the stand-in rebuilds the stage: laid after its old copy, started without the start screen.
    driver.Step(4);
    EXPECT_EQ(TakeEvents(), (Events{"generated", "started"}));
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"0/1 start"});
    EXPECT_TRUE(Levels()->DidReset());
    EXPECT_EQ(LoadedRoot(), "Level_02");
    EXPECT_GT(Levels()->ActiveChunk()->GetTransform()->Position().x, firstCopy.x + 39.0f) << "the cursor never rewinds";
    EXPECT_EQ(m_ads->calls.back(), "TryToShowInterstitial(level_failed)");
    EXPECT_EQ(Screens()->Stack(), std::vector<ScreenID>{ScreenID::GAME_SCREEN});

    // Stage 3 is the world's end stage: nothing waits behind it; collecting it completes the world.
    TakeTreasure();
    Collect();
    LeaveThroughTheVault();
    EXPECT_EQ(LoadedRoot(), "Level_03");
    EXPECT_TRUE(Levels()->HasLoadedEndStage());
    Play();
    TakeTreasure();
    EXPECT_FALSE(Levels()->StageInWaiting());
    Collect();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    LeaveThroughTheVault();
    EXPECT_EQ(LoadedRoot(), "Level_04");
    EXPECT_EQ(Levels()->LoadedWorld(), 1);
    EXPECT_EQ(Screens()->Top(), ScreenID::START_SCREEN);
    EXPECT_EQ(TakeReports(),
              (std::vector<std::string>{"0/1 complete", "0/2 start", "0/2 complete"}));
    EXPECT_EQ(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel, 0) << "two wins after the failure, kept at the minimum";
    EXPECT_EQ(Plays(), 3);

    // The next run starts where the saved progress says, with the counters kept.
    Restart();
    m_events.clear();
    Boot();
    EXPECT_EQ(TakeEvents(), Events{"generated"});
    EXPECT_EQ(LoadedRoot(), "Level_04");
    EXPECT_EQ(Levels()->LoadedWorld(), 1);
    EXPECT_EQ(Stelvo::GetInt(LevelManager::COMPLETED_STAGE_COUNT, -1), 4);
    EXPECT_EQ(Plays(), 3);

    // Past the last world (packaged repeat of 3, two worlds): world number 2 plays world 0.
    for (int stage = 0; stage < 2; ++stage) {
        Play();
        TakeTreasure();
        Collect();
        LeaveThroughTheVault();
    }
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 2);
    EXPECT_EQ(Levels()->LoadedWorld(), 2);
    EXPECT_EQ(LoadedRoot(), "Level_01");
    EXPECT_EQ(Levels()->GetLevelName(), "stage_01");
    EXPECT_EQ(Levels()->GetUnrolledStageNumber(), 6);
}

// The stage after a one-stage world is a new stage, not a retry: its start
// screen shows and nothing starts by itself.
TEST_F(StageLifeTest, TheStageAfterAOneStageWorldIsNotARetry) {
    Boot();
    Levels()->GetLevelsSuccess({Record("Level_01", true), Record("Level_04", true)});
    Play();
    TakeTreasure();
    Collect();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    TakeEvents();
    LeaveThroughTheVault();
    EXPECT_EQ(LoadedRoot(), "Level_04");
    EXPECT_FALSE(Levels()->DidReset());
    EXPECT_EQ(TakeEvents(), Events{"generated"}) << "no start by itself";
    EXPECT_EQ(Screens()->Top(), ScreenID::START_SCREEN);
}

}  // namespace
