// Stage earnings on the real save data: single precision as written (the cases where fusing
// or widening the float operations pays a coin more or less), rounding up, the saved
// completed-stage count with absent as 1, the world number of an end stage, results beyond
// the int range saturating, a missing section, and that nothing is written.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/save_data/buckets/bucket_gameplay_submodule.h"
#include "game/difficulty/earnings_per_stage.h"
#include "platform/storage/key_value_store.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/earning_settings.h"
#include "tests/game/difficulty/difficulty_fixture.h"

namespace {

using Settings = SVGameSettings::GameSettings::GameSettings::EarningSettings;
using Limits = std::numeric_limits<int32_t>;
// Used with both signs in one case, to make the sum NaN.
constexpr float INF = std::numeric_limits<float>::infinity();

class EarningsPerStageTest : public DifficultyTest::GameModulesTest {
protected:
    // Replaces the whole section, so nothing carries over from the previous case. The four floats
    // are told apart only by position: the ordinary stage pair first, then the end stage pair.
    void SetSection(float stageBase, float stageMulti, float levelBase, float levelMulti) {
        auto section = std::make_shared<Settings>();
        section->stageBase = stageBase;
        section->stageMulti = stageMulti;
        section->levelBase = levelBase;
        section->levelMulti = levelMulti;
        Document().earningSettings = section;
    }
};

TEST_F(EarningsPerStageTest, AnOrdinaryStagePaysBasePlusMultiTimesTheCompletedStagesRoundedUpInFloat) {
    struct Case {
        float stageBase, stageMulti;
        std::optional<int32_t> completed;  // none: never saved, reads as 1
        int32_t expected;
        const char* why;
    };
    // The order of the cases matters, because a saved count stays in the store. The first case
    // must run before any count is saved; the third has none of its own and relies on its factor
    // of 0 to make the stored 5 irrelevant.
    const std::vector<Case> cases = {
        {20.0f, 4.0f, std::nullopt, 24, "the first stage ever: base + multi"},
        {20.0f, 4.0f, 5, 40, "a whole sum stays"},
        {10.2f, 0.0f, std::nullopt, 11, "rounded up, never down"},
        {0.1f, 1.1f, 9, 11, "10 when the product is fused into the sum, and in double precision"},
        {0.3f, 1.1f, 7, 8, "9 when the sum is kept wider than float, and in double precision"},
        {-2.5f, 0.0f, 1, -2, "up is toward +infinity"},
        {3.0e9f, 0.0f, 1, Limits::max(), "beyond the int range: its limit"},
        {-3.0e9f, 0.0f, 1, Limits::min(), "below the int range: its limit"},
        {2147483520.0f, 0.0f, 1, 2147483520, "the largest float below 2^31 fits"},
        {0.0f, 3.0e38f, 2, Limits::max(), "a product overflowing to infinity"},
        {INF, -INF, 1, 0, "inf - inf is NaN: pays nothing"},
    };
    for (const Case& c : cases) {
        // The end stage pair is set to 1000 so that reading the wrong pair would miss the expected
        // value by far.
        SetSection(c.stageBase, c.stageMulti, 1000.0f, 1000.0f);
        if (c.completed) Stelvo::SetInt(BucketGameplay::COMPLETED_STAGE_COUNT, *c.completed);
        // For 0.1 + 1.1 x 9 the float product rounds up to about 9.9000006, the sum lands just
        // above 10, and rounding up gives 11. For 0.3 + 1.1 x 7 the sum rounds back to exactly 8
        // and stays 8.
        EXPECT_EQ(EarningsPerStage::GetEarnings(false, 4), c.expected)
            << c.stageBase << " + " << c.stageMulti << " x " << c.completed.value_or(1) << ": " << c.why;
    }
}

TEST_F(EarningsPerStageTest, AnEndStagePaysByTheWorldNumberNotTheCompletedStages) {
    // With this count in place of the world number, the first case would pay 100 + 50 x 12 = 700
    // instead of 150.
    Stelvo::SetInt(BucketGameplay::COMPLETED_STAGE_COUNT, 12);
    struct Case {
        float levelBase, levelMulti;
        int32_t world;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {100.0f, 50.0f, 0, 150},
        {100.0f, 50.0f, 2, 250},
        {0.1f, 1.1f, 8, 11},  // 0.1 + 1.1 x 9, rounded to float at each step
        {0.3f, 1.1f, 6, 8},   // 0.3 + 1.1 x 7
        {0.0f, 1.0f, Limits::max(), Limits::max()},  // w + 1 = 2^31 does not wrap
    };
    // World numbers count from 0, so world 2 pays 100 + 50 x 3 = 250.
    for (const Case& c : cases) {
        SetSection(1000.0f, 1000.0f, c.levelBase, c.levelMulti);
        EXPECT_EQ(EarningsPerStage::GetEarnings(true, c.world), c.expected)
            << c.levelBase << " + " << c.levelMulti << " x (" << c.world << " + 1)";
    }
}

TEST_F(EarningsPerStageTest, AMissingSectionPaysNothingAndEarningsWriteNothing) {
    Document().earningSettings = nullptr;
    EXPECT_EQ(EarningsPerStage::GetEarnings(false, 0), 0);
    EXPECT_EQ(EarningsPerStage::GetEarnings(true, 3), 0);
    SetSection(20.0f, 4.0f, 100.0f, 50.0f);
    // The count is absent here and reads as 1, giving 20 + 4 x 1 = 24.
    EXPECT_EQ(EarningsPerStage::GetEarnings(false, 0), 24);
    // Saving first matters: a value changed only in memory would otherwise not show up in the key
    // checks below.
    Stelvo::Save();
    auto& store = Platform::KeyValueStore::Default();
    EXPECT_FALSE(store.HasKey(BucketGameplay::BUCKET_KEY)) << "the absent count is not written as 1";
    EXPECT_FALSE(store.HasKey(BucketGameplaySubmodule::BUCKET_KEY));
}

}  // namespace
