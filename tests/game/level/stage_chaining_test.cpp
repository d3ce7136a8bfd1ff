// Stages chained on the packaged pieces as the level manager loads them:
// each root at the previous root plus its rotated end point plus the
// offsets, Level_02 turning the rest of the chain by 90 degrees to the
// right, and the heights of consecutive roots alternating by 0.01.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform.h"
#include "game/events/gameplay_events.h"
#include "template/level/scenario_manager.h"
#include "tests/game/game_fixture.h"

namespace {

using Engine::Vector3;
using SVGameplayDeprecated::Chunk;
using SVGameplayDeprecated::ScenarioManager;

void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class StageChainingTest : public GameTestSupport::GameTest {};

TEST_F(StageChainingTest, RootsFollowTheRotatedEndPointsAndAlternateInHeight) {
    BootGame();
    struct Expected {
        const char* root;
        Vector3 position;
        Vector3 forward;
    };
    const std::vector<Expected> chain = {
        {"Level_01", Vector3(0, 0, 0), Vector3(0, 0, 1)},
        // Level_01 ends at (0, 0, 60); the first load's offset is 0.01 down.
        {"Level_02", Vector3(0, -0.01f, 60), Vector3(0, 0, 1)},
        // Level_02 ends at (40, 0, 20) and turns right; this load's offset is 0.01 up.
        {"Level_03", Vector3(40, 0, 80), Vector3(1, 0, 0)},
    };
    for (std::size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE(chain[i].root);
        if (i > 0) {
            // The treasure pre-generates the next stage; collecting and leaving makes it current.
            GameplayEvents::SendTreasureTakenEvent();
            driver.Step();
            Levels()->StageComplete();
            Levels()->LoadCurrentLevel(false, false);
            driver.Step(2);
        }
        Chunk* root = Levels()->ActiveChunk();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetGameObject()->Name(), chain[i].root);
        ExpectNear(root->GetTransform()->Position(), chain[i].position, "root position");
        ExpectNear(root->GetTransform()->Forward(), chain[i].forward, "root direction");
    }
    // The end stage's own end, turned with it: the cursor runs on along +x, 0.01 down again.
    ExpectNear(ScenarioManager::NextChunkPosition(), Vector3(120, -0.01f, 80), "after the end stage");
    ExpectNear(ScenarioManager::NextChunkForward(), Vector3(1, 0, 0), "still turned");
}

}  // namespace
