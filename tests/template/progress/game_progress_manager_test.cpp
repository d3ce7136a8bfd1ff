// The level and stage counters on the packaged boot scene's real save data:
// completing stages and levels, what each report names, the counters kept
// apart and kept across a restart.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analytics/gameplay/game_level_progress_schema.h"
#include "core/facade/kestrun.h"
#include "engine/scene_manager.h"
#include "platform/net/reachability.h"
#include "settings/facade/stelvo.h"
#include "settings/service_layer.h"
#include "template/progress/game_progress_manager.h"
#include "template/progress/level_completed.h"
#include "template/template_component_types.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"
#include "tests/template/template_service_test.h"

namespace {

using SVGameplay::GameProgressManager;
using State = SVCore::IAnalyticsHandler::ProgressState;

// Plays stages through GameProgressManager and checks three results together: the level and stage
// counters, the LevelCompleted event, and the reports sent out. Each report leaves by two routes,
// as a progression event in m_router and as a record in m_records, and Reports() joins them into
// short texts such as "0/1 complete". The tests set the counters first, play, and then compare
// those texts in order.
class GameProgressManagerTest : public TemplateTest::TemplateServiceTest {
protected:
    // (level, stage, state) of each progression event and each record, which must agree.
    std::vector<std::string> Reports() const {
        std::vector<std::string> out;
        // The two lists are matched by position, so a report missing from either route shows up as
        // a difference in size.
        EXPECT_EQ(m_router.progressions.size(), m_records.sent.size());
        for (std::size_t i = 0; i < m_router.progressions.size(); ++i) {
            const auto& p = m_router.progressions[i];
            EXPECT_EQ(p.phase, SVCore::IAnalyticsHandler::ProgressPhase::LEVEL_PROGRESS);
            EXPECT_EQ(p.score, 0);
            out.push_back(std::to_string(p.level) + "/" + std::to_string(p.stage) + " " +
                          SVAnalytics::GameLevelProgressSchema::StateName(p.state));
            // The size check above does not stop the test, so this guard prevents a read past the
            // end when there are fewer records than events.
            if (i < m_records.sent.size()) {
                EXPECT_EQ(m_records.sent[i].eventName, "game_level_progress");
            }
        }
        return out;
    }
};

TEST_F(GameProgressManagerTest, CompletingStagesAdvancesAndReportsTheStageJustPlayed) {
    struct Case {
        const char* name;
        int levelSize;
        int stagesPlayed;
        bool lastResult;
        int level, stage, levelsCompleted;
        std::vector<std::string> reports;
    };
    // With size 2, the first call moves the stage from 0 to 1, and the second completes the level,
    // giving level 1 and stage 0. That second report still reads "0/1", as it names the counters
    // from before the move. A size of 0 or below never ends a level, so the stage only climbs.
    const std::vector<Case> cases = {
        {"size 0 never completes a level", 0, 3, false, 0, 3, 0, {"0/0 complete", "0/1 complete", "0/2 complete"}},
        {"negative size neither", -2, 2, false, 0, 2, 0, {"0/0 complete", "0/1 complete"}},
        {"the last stage of a level", 2, 2, true, 1, 0, 1, {"0/0 complete", "0/1 complete"}},
        {"one-stage levels", 1, 3, true, 3, 0, 3, {"0/0 complete", "1/0 complete", "2/0 complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameProgressManager* progress = GameProgressManager::Instance();
        // The manager and both recorders are shared by all cases, so the counters and the lists
        // must be reset before each one.
        progress->OverrideLevel(0);
        progress->OverrideStage(0);
        m_router.progressions.clear();
        m_records.sent.clear();
        int levelsCompleted = 0;
        SVCore::Events::EventToken token = SVGameplay::LevelCompleted::Event.Subscribe([&] { ++levelsCompleted; });
        bool result = false;
        // Only the answer of the last call is kept. The 77 does not show up as the score of the
        // progression event, which Reports() expects to be 0.
        for (int i = 0; i < c.stagesPlayed; ++i) result = progress->CompleteStage(c.levelSize, 77);
        // The handler refers to a counter local to this pass of the loop, so it must be removed
        // before the pass ends.
        SVGameplay::LevelCompleted::Event.Unsubscribe(token);
        EXPECT_EQ(result, c.lastResult);
        EXPECT_EQ(GameProgressManager::CurrentLevel(), c.level);
        EXPECT_EQ(GameProgressManager::CurrentStage(), c.stage);
        EXPECT_EQ(levelsCompleted, c.levelsCompleted);
        EXPECT_EQ(Reports(), c.reports);
    }
}

TEST_F(GameProgressManagerTest, StartAndFailReportWithoutMovingAndCountersAreSavedApart) {
    GameProgressManager* progress = GameProgressManager::Instance();
    progress->OverrideLevel(4);
    progress->OverrideStage(2);
    progress->StartStage();
    progress->FailStage();
    progress->StartStage();
    // The two overrides above send no report, and neither starting nor failing moves the counters,
    // so all three texts name 4/2.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"4/2 start", "4/2 fail", "4/2 start"}));
    progress->OverrideLevel(6);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 2) << "the stage counter stays";
    // The default of -1 differs from both expected values, so a key that was never written can't
    // pass.
    EXPECT_EQ(Stelvo::GetInt(GameProgressManager::LEVEL_KEY, -1), 6);
    EXPECT_EQ(Stelvo::GetInt(GameProgressManager::STAGE_KEY, -1), 2);
    // The save comes before the restart, and Boot() before the reads, so the counters below come
    // from the stored data.
    Stelvo::Save();
    Restart();
    Boot();
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 6);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 2);
}

}  // namespace
