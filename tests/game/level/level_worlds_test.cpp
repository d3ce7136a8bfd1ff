// Worlds from level lists on the packaged game: trailing records, records the
// game cannot play, the looping of the last worlds, stage choice as a query,
// and a list that builds no world followed by one that does.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/events/server_events.h"
#include "core/events/event_subscription.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "game/events/gameplay_events.h"
#include "game/upgrades/speed_upgrade.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "template/progress/game_progress_manager.h"
#include "tests/game/game_fixture.h"

namespace {

using GameRequests::Level;
using Names = std::vector<std::vector<std::string>>;
using SVGameplay::GameProgressManager;

// Feeds level lists to the level manager of a booted game and reads back the worlds, stages,
// progress and log entries that follow. A list enters through GetLevelsSuccess, where a record
// whose flag is true closes a world, and the stage lookups and loads then work on the worlds built
// from it. Loads finish on later frames, so tests step the driver before checking the scene. The
// second fixture boots from an asset folder of its own, which has to be in place before the boot.
class LevelWorldsTest : public GameTestSupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        BootGame();
    }
    // Writes to the live settings object, so it also affects worlds that are already built.
    static void SetRepeat(int repeat) { Stelvo::GetGameSettings()->gameplaySettings->repeatLastXLevels = repeat; }
};

TEST_F(LevelWorldsTest, WorldsFromListsWithTheRecordsTheGameCannotPlay) {
    // The lists give each record's scene name and its end-of-world flag; the two counts are exact,
    // so an extra log entry fails a case as much as a missing one.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<Level>> list;
        Names worlds;
        int errors;
        int warnings;
    };
    // In the first case the flags run false, false, true, false, true, so worlds close after the
    // third and fifth records, giving three stages and two. With Level_99 the record is dropped
    // but its flag still counts: Level_01 is closed off alone and Level_04 starts a new world.
    const std::vector<Case> cases = {
        {"the packaged list's shape",
         {Record("Level_01", false), Record("Level_02", false), Record("Level_03", true), Record("Level_04", false),
          Record("Level_05", true)},
         {{"Level_01", "Level_02", "Level_03"}, {"Level_04", "Level_05"}}, 0, 0},
        {"records after the last end stage are dropped",
         {Record("Level_01", true), Record("Level_02", false), Record("Level_04", false)}, {{"Level_01"}}, 0, 0},
        {"no end stage: no world", {Record("Level_01", false), Record("Level_02", false)}, {}, 0, 0},
        {"a none entry is skipped with a warning",
         {Record("Level_01", false), nullptr, Record("Level_03", true)}, {{"Level_01", "Level_03"}}, 0, 1},
        {"an unknown scene is left out; its end mark still closes the world",
         {Record("Level_01", false), Record("Level_99", true), Record("Level_04", true)},
         {{"Level_01"}, {"Level_04"}}, 1, 0},
        {"a name the engine refuses is left out",
         {Record("../Scenes/Level_01", false), Record("Level_02", false), Record("Level_03", true)},
         {{"Level_02", "Level_03"}}, 1, 0},
        {"a world with nothing playable left is no world",
         {Record("", true), Record("Level_04", false), Record("Level_05", true)}, {{"Level_04", "Level_05"}}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and before the list goes in, so that the counts cover this list
        // alone.
        Engine::LogCapture log;
        // The same level manager takes every list in turn, so each has to replace the worlds of
        // the one before. The case with no end stage would otherwise still show Level_01 from its
        // predecessor.
        Levels()->GetLevelsSuccess(c.list);
        EXPECT_EQ(Levels()->WorldSceneNames(), c.worlds);
        EXPECT_EQ(log.Count(Engine::LogLevel::Error), static_cast<size_t>(c.errors));
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), static_cast<size_t>(c.warnings));
    }
}

TEST_F(LevelWorldsTest, PastTheLastWorldTheLastRepeatLoop) {
    // Five worlds of one stage each.
    std::vector<std::shared_ptr<Level>> list;
    // Each record closes its own world, so world index w holds just Level_0(w+1), and the scene
    // name alone tells which world was picked.
    for (int w = 0; w < 5; ++w) list.push_back(Record("Level_0" + std::to_string(w + 1), true));
    Levels()->GetLevelsSuccess(list);
    struct Case {
        int repeat;
        std::vector<int> worldNumbers;
        std::vector<std::string> played;
    };
    // With five worlds and a repeat of 2, numbers from 5 on alternate between indexes 3 and 4: 5
    // gives Level_04, 6 gives Level_05, 7 gives Level_04 again. Zero and negative repeats act like
    // 1. A repeat of 7 exceeds the list, yet 5 and 12 both expect Level_01; a cycle cut down to
    // five worlds would put 12 on Level_03.
    const std::vector<Case> cases = {
        {2, {0, 4, 5, 6, 7, 8}, {"Level_01", "Level_05", "Level_04", "Level_05", "Level_04", "Level_05"}},
        {1, {4, 5, 9}, {"Level_05", "Level_05", "Level_05"}},
        {0, {5, 6}, {"Level_05", "Level_05"}},
        {-3, {5}, {"Level_05"}},
        {7, {5, 12}, {"Level_01", "Level_01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        // Changed without sending the list again, so the lookup has to use the current setting
        // rather than one fixed when the worlds were built.
        SetRepeat(c.repeat);
        std::vector<std::string> played;
        for (int number : c.worldNumbers) played.push_back(Levels()->GetCurrentWorld(number)->scenes.front()->clientID.value());
        EXPECT_EQ(played, c.played);
    }
}

// Choosing a stage past the world's end answers the next world's first stage
// and saves nothing; only loading it moves the saved progress.
TEST_F(LevelWorldsTest, GetStageIsAQueryAndOnlyALoadMovesTheProgress) {
    GameProgressManager* progress = GameProgressManager::Instance();
    progress->OverrideLevel(0);
    // The first packaged world has stages 0 to 2, so 3 is one past its end.
    progress->OverrideStage(3);
    EXPECT_EQ(Levels()->GetStage(3)->clientID, "Level_04");
    EXPECT_EQ(Levels()->GetLevelName(), "stage_04");
    EXPECT_FALSE(Levels()->IsEndStage());
    EXPECT_FALSE(Levels()->HasLoadedEndStage());
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0) << "a query saves nothing";
    EXPECT_EQ(GameProgressManager::CurrentStage(), 3);
    // Reads the stored value as well as the manager's; the default of -1 would reveal a missing
    // key.
    EXPECT_EQ(Stelvo::GetInt(GameProgressManager::STAGE_KEY, -1), 3);
    Levels()->ForceLoadLevel(3);
    // The load needs frames to finish, and the checks below mean nothing unless it did.
    ASSERT_TRUE(driver.RunUntil([&] { return Levels()->LoadedSceneName() == "Level_04"; }, 5));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_EQ(Levels()->LoadedStage(), 0) << "stage 0 of the next world is what loaded";
    EXPECT_EQ(Levels()->LoadedWorld(), 1);
}

TEST_F(LevelWorldsTest, AListWithoutWorldsLoadsNothingUntilAListWithWorldsArrives) {
    Levels()->GetLevelsSuccess({Record("Level_01", false)});
    // Starts after the list was taken, so the one error counted below comes from the load request.
    Engine::LogCapture log;
    const int loaded = Levels()->LoadedStage();
    Levels()->LoadCurrentLevel(true, true);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    driver.Step(3);
    EXPECT_EQ(Levels()->LoadedStage(), loaded) << "nothing loaded";
    // Without worlds the lookups must answer null or false instead of reaching into an empty list.
    EXPECT_EQ(Levels()->GetStage(0), nullptr);
    EXPECT_FALSE(Levels()->IsEndStage());
    EXPECT_FALSE(Levels()->StageComplete()) << "no world, nothing completed";
    // Takes the top screen away, so that the start screen awaited below has to come from the new
    // load.
    Screens()->PopScreen();
    // The next list with a world loads the current stage with its start screen.
    Levels()->GetLevelsSuccess({Record("Level_04", false), Record("Level_05", true)});
    ASSERT_TRUE(driver.RunUntil([&] { return Levels()->LoadedSceneName() == "Level_04"; }, 5));
    ASSERT_TRUE(driver.RunUntil([&] { return Screens()->Top() == ScreenID::START_SCREEN; }, 5));
    // A later answer reloads nothing.
    Levels()->GetLevelsSuccess({Record("Level_01", false), Record("Level_03", true)});
    // The first world now begins with Level_01, so a reload within these frames would change the
    // loaded scene's name.
    driver.Step(3);
    EXPECT_EQ(Levels()->LoadedSceneName(), "Level_04");
}

}  // namespace

namespace {

// A new back-end player asks for the level list again; the packaged answer
// arrives inside the request and rebuilds the worlds.
TEST_F(LevelWorldsTest, ANewPlayerAsksForTheLevelListAgain) {
    // Replaces the packaged worlds first; otherwise the final check would pass even if no new list
    // arrived.
    Levels()->GetLevelsSuccess({Record("Level_04", true)});
    ASSERT_EQ(Levels()->WorldSceneNames(), (Names{{"Level_04"}}));
    SVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_EQ(Levels()->WorldSceneNames(),
              (Names{{"Level_01", "Level_02", "Level_03"}, {"Level_04", "Level_05"}}));
}

// Completed stages are counted, and those after a speed upgrade apart.
TEST_F(LevelWorldsTest, CompletedStagesAreCountedAndThoseAfterASpeedUpgradeApart) {
    struct Case {
        int speedLevel;
        int completed;
        int afterUpgrade;
    };
    // The cases build on each other and must keep their order. The first completion already gives
    // 2, because an absent count is read as 1. The second counter stays at 0 while the speed level
    // is 0, then goes to 1 and 2, whatever the size of the level.
    const std::vector<Case> cases = {{0, 2, 0}, {0, 3, 0}, {2, 4, 1}, {1, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        // Copies the level into the lambda, which therefore does not depend on the loop's case
        // staying alive.
        SpeedUpgrade::SetLevelSource([level = c.speedLevel] { return level; });
        Levels()->StageComplete();
        EXPECT_EQ(Stelvo::GetInt(LevelManager::COMPLETED_STAGE_COUNT, -1), c.completed);
        EXPECT_EQ(Stelvo::GetInt(LevelManager::COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE, 0), c.afterUpgrade);
    }
}

}  // namespace

namespace {

// The packaged assets seen through a folder of the test's own, with one
// stage piece that does not parse.
class BrokenPieceTest : public GameTestSupport::GameTest {
protected:
    // Links every packaged entry except Scenes, which becomes a real folder with a link per file.
    // The broken piece can then sit beside the packaged ones without being written into the
    // packaged assets.
    void SetUp() override {
        GameTest::SetUp();
        namespace fs = std::filesystem;
        // Has to be read before SetRoot below changes what it answers.
        const fs::path packaged = Engine::Resources::Root();
        const fs::path root = Dir().File("assets");
        fs::create_directories(root / "Scenes");
        for (const auto& entry : fs::directory_iterator(packaged))
            if (entry.path().filename() != "Scenes") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(packaged / "Scenes"))
            fs::create_symlink(entry.path(), root / "Scenes" / entry.path().filename());
        // The text is well-formed JSON, but its position has two numbers instead of three. The
        // unnamed stream closes at the end of the statement, so the file is complete before the
        // boot.
        std::ofstream(root / "Scenes" / "Level_Broken.json") << R"({"objects": [{"name": "Level_Broken", "position": [1, 2]}]})";
        Engine::Resources::SetRoot(root);
        BootGame();
    }
    // The root is shared by the whole process; left in place, it would send later tests to this
    // test's folder.
    void TearDown() override {
        Engine::Resources::SetRoot({});
        GameTest::TearDown();
    }
};

TEST_F(BrokenPieceTest, APieceThatDoesNotParseLoadsNothingAndLeavesTheProgress) {
    Levels()->GetLevelsSuccess({Record("Level_Broken", false), Record("Level_03", true)});
    GameProgressManager* progress = GameProgressManager::Instance();
    // Puts the progress at known values, so that the zeros checked at the end show the failed load
    // left it alone.
    progress->OverrideLevel(0);
    progress->OverrideStage(0);
    int generated = 0;
    // Subscribed after the boot, so the stage generated by the boot is not counted.
    SVCore::Events::EventSubscription counting(GameplayEvents::LevelGeneratedEvent, [&] { ++generated; });
    Engine::LogCapture log;
    Levels()->ForceLoadLevel(0);
    driver.Step(3);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Level_Broken"));
    EXPECT_EQ(generated, 1) << "the stage still counts as generated";
    EXPECT_EQ(Levels()->ActiveChunk(), nullptr);
    EXPECT_EQ(Levels()->ActivePlayer(), nullptr) << "no piece, no burglar";
    EXPECT_FALSE(Engine::SceneManager::GetSceneByName("Level_Broken").IsValid());
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
}

}  // namespace
