/*
 * Hands an endless counting routine to the shared helper and reads how often it ran: once inside
 * Run, then once for each driven frame, until Stop. A second case shows that the routine keeps
 * ticking across a scene load.
 */
#include <gtest/gtest.h>

#include "core/utils/coroutine_helper.h"
#include "engine/engine.h"
#include "tests/support/frame_driver.h"

using namespace Engine;
using SVCore::Utils::CoroutineHelper;

namespace {

class CoroutineHelperTest : public TestSupport::EngineTest {};

Routine Ticks(int* count) {
    for (;;) {
        ++*count;
        co_await NextFrame();
    }
}

TEST_F(CoroutineHelperTest, RunsFirstStepAtOnceEachFrameAfterAndStops) {
    int count = 0;
    RoutineHandle h = CoroutineHelper::Instance()->Run(Ticks(&count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CoroutineHelper::Instance()->GetGameObject()->Name(), "SVCore.Utils.CoroutineHelper");
    // One step already ran inside Run, so three frames bring the count to 1 + 3 = 4.
    driver.Step(3);
    EXPECT_EQ(count, 4);
    CoroutineHelper::Instance()->Stop(h);
    driver.Step(2);
    EXPECT_EQ(count, 4);
}

TEST_F(CoroutineHelperTest, RoutinesSurviveSceneLoads) {
    int count = 0;
    CoroutineHelper::Instance()->Run(Ticks(&count));
    SceneManager::LoadSceneFromJson("Next", nlohmann::json::parse(R"({"objects": []})"));
    driver.Step();
    EXPECT_EQ(count, 2);
}

}  // namespace
