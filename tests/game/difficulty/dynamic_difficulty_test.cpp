// The dynamic difficulty level on the real save data and store: its step and clamp (on
// floats, with a minimum above the maximum kept as it is), the saturating sums and products,
// the five multipliers, a missing settings section, and that only the level is written.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/save_data/buckets/bucket_gameplay.h"
#include "game/difficulty/dynamic_difficulty.h"
#include "platform/storage/key_value_store.h"
#include "settings/facade/stelvo.h"
#include "tests/game/difficulty/difficulty_fixture.h"
#include "tests/support/service_fixture.h"

namespace {

using Settings = DynamicDifficulty::Settings;
using Limits = std::numeric_limits<int64_t>;
constexpr const char* LEVEL_KEY = BucketGameplay::DYNAMIC_DIFF_LEVEL;
constexpr int32_t INT_MAX_32 = std::numeric_limits<int32_t>::max();

class DynamicDifficultyTest : public DifficultyTest::GameModulesTest {
protected:
    Settings& Section() {
        if (!Document().dynamicDifficultySettings) Document().dynamicDifficultySettings = std::make_shared<Settings>();
        return *Document().dynamicDifficultySettings;
    }
    static void SaveLevel(std::optional<int64_t> level) {
        if (level) Stelvo::SetLong(LEVEL_KEY, *level);
    }
};

TEST_F(DynamicDifficultyTest, AStageMovesTheSavedLevelByOneStepWithinTheBoundsClampedOnFloats) {
    struct Case {
        const char* what;
        std::optional<int64_t> saved;  // none: never saved
        int32_t defaultLevel, increase, decrease, min, max;
        bool playerWon;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"absent reads as the default level", std::nullopt, 3, 1, 1, 0, 8, false, 4},
        {"a failed stage at the maximum stays there", 8, 0, 1, 1, 0, 8, false, 8},
        {"a won stage at the minimum stays there", 0, 0, 1, 1, 0, 8, true, 0},
        {"a won stage lowers by the decrease amount", 5, 0, 1, 2, 0, 8, true, 3},
        {"below the minimum gives the minimum", 2, 0, 1, 5, 0, 8, true, 0},
        {"above the maximum gives the maximum", 2, 0, 9, 1, 0, 8, false, 8},
        {"negative bounds", -4, 0, 1, 3, -6, -1, true, -6},
        // A minimum above the maximum, kept as it is.
        {"min > max: below both gives the minimum", 0, 0, 1, 1, 5, 2, false, 5},
        {"min > max: between them gives the minimum", 2, 0, 1, 1, 5, 2, false, 5},
        {"min > max: at the minimum gives the maximum", 4, 0, 1, 1, 5, 2, false, 2},
        {"min > max: above the minimum gives the maximum", 9, 0, 1, 1, 5, 2, true, 2},
        // The clamp compares and answers floats: 2^24 + 1 has no float, the step is lost.
        {"the step vanishes in float", 16777216, 0, 1, 1, 0, INT_MAX_32, false, 16777216},
        // A saved level far beyond the bounds (64-bit): the sum saturates, then clamps.
        {"the largest saved level fails", Limits::max(), 0, 1, 1, 0, 8, false, 8},
        {"the smallest saved level wins", Limits::min(), 0, 1, 1, -3, 8, true, -3},
        {"a negative decrease at the largest level", Limits::max(), 0, 1, std::numeric_limits<int32_t>::min(), 0, 8,
         true, 8},
    };
    // The first case runs before any level is saved.
    for (const Case& c : cases) {
        Section() = Settings();
        Section().defaultDynamicDifficultyLevel = c.defaultLevel;
        Section().dynamicDifficultyIncreaseAmount = c.increase;
        Section().dynamicDifficultyDecreaseAmount = c.decrease;
        Section().minDynamicDifficultyLevel = c.min;
        Section().maxDynamicDifficultyLevel = c.max;
        SaveLevel(c.saved);
        DynamicDifficulty::AdjustDifficulty(c.playerWon);
        EXPECT_EQ(Stelvo::GetLong(LEVEL_KEY, -99), c.expected) << c.what;
        EXPECT_EQ(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel, c.expected) << c.what;
    }
}

TEST_F(DynamicDifficultyTest, TheLevelIsSavedAsA64BitValueAndReadInTheNextRun) {
    Section().maxDynamicDifficultyLevel = 8;
    Section().dynamicDifficultyIncreaseAmount = 3;
    DynamicDifficulty::AdjustDifficulty(false);
    DynamicDifficulty::AdjustDifficulty(false);
    Stelvo::Save();
    NextRun();
    Section().maxDynamicDifficultyLevel = 8;
    EXPECT_EQ(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel, 6);
    // A level beyond 32 bits is read whole.
    Stelvo::SetLong(LEVEL_KEY, int64_t{5} << 32);
    Stelvo::Save();
    NextRun();
    Section().cameraRoutineDifficultyMultiplier = 60;
    EXPECT_EQ(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel, int64_t{5} << 32);
    EXPECT_EQ(DynamicDifficulty::GetCameraMultiplier(), (int64_t{5} << 32) * 60);
}

TEST_F(DynamicDifficultyTest, EachMultiplierIsTheSavedLevelTimesItsOwnFactor) {
    Section().enemyRoutineDifficultyMultiplier = 60;
    Section().gameOverAfterSpottedMultiplier = 40;
    Section().cameraRoutineDifficultyMultiplier = 55;
    Section().laserRoutineDifficultyMultiplier = 50;
    Section().laserOnOffDifficultyMultiplier = 45;
    struct Case {
        std::optional<int64_t> level;
        std::vector<int64_t> expected;  // enemy, spotted, camera, laser movement, laser on/off
    };
    const std::vector<Case> cases = {
        {std::nullopt, {0, 0, 0, 0, 0}},  // the default level, 0
        {0, {0, 0, 0, 0, 0}},
        {3, {180, 120, 165, 150, 135}},
        {-2, {-120, -80, -110, -100, -90}},
    };
    for (const Case& c : cases) {
        if (c.level) Stelvo::SetLong(LEVEL_KEY, *c.level);
        const std::vector<int64_t> got = {
            DynamicDifficulty::GetEnemyMovementMultiplier(), DynamicDifficulty::GetSpottedMultiplier(),
            DynamicDifficulty::GetCameraMultiplier(), DynamicDifficulty::GetLaserMovementMultiplier(),
            DynamicDifficulty::GetLaserOnOffMultiplier()};
        EXPECT_EQ(got, c.expected) << "level " << c.level.value_or(-1);
    }
    // A factor of 0 leaves the callers' own times as they are; the section is read at each call.
    Section().gameOverAfterSpottedMultiplier = 0;
    EXPECT_EQ(DynamicDifficulty::GetSpottedMultiplier(), 0);
}

TEST_F(DynamicDifficultyTest, AProductBeyond64BitsSaturatesAtTheNearestLimit) {
    struct Case {
        int64_t level;
        int32_t factor;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {int64_t{1} << 62, 2, Limits::max()},
        {int64_t{1} << 62, -3, Limits::min()},
        {Limits::min(), -1, Limits::max()},
        {Limits::min(), 1, Limits::min()},
        {-(int64_t{1} << 62), 2, Limits::min()},  // exactly the limit, no saturation needed
    };
    for (const Case& c : cases) {
        Stelvo::SetLong(LEVEL_KEY, c.level);
        Section().enemyRoutineDifficultyMultiplier = c.factor;
        EXPECT_EQ(DynamicDifficulty::GetEnemyMovementMultiplier(), c.expected) << c.level << " x " << c.factor;
    }
}

TEST_F(DynamicDifficultyTest, AMissingSectionReadsItsDefaults) {
    Document().dynamicDifficultySettings = nullptr;
    Stelvo::SetLong(LEVEL_KEY, 7);
    const auto current = DynamicDifficulty::GetDifficultySettingsAndLevel();
    ASSERT_NE(current.settings, nullptr);
    EXPECT_EQ(current.settings->maxDynamicDifficultyLevel, 0);
    EXPECT_EQ(current.currentLevel, 7);
    EXPECT_EQ(DynamicDifficulty::GetLaserOnOffMultiplier(), 0);
    // Bounds [0, 0]: any step ends at 0.
    DynamicDifficulty::AdjustDifficulty(false);
    EXPECT_EQ(Stelvo::GetLong(LEVEL_KEY, -99), 0);
}

TEST_F(DynamicDifficultyTest, OnlyAStageWritesAndItWritesOnlyTheLevel) {
    Section().defaultDynamicDifficultyLevel = 2;
    Section().maxDynamicDifficultyLevel = 8;
    Section().enemyRoutineDifficultyMultiplier = 60;
    auto& store = Platform::KeyValueStore::Default();
    // Reads only: nothing to write.
    DynamicDifficulty::GetDifficultySettingsAndLevel();
    DynamicDifficulty::GetEnemyMovementMultiplier();
    Stelvo::Save();
    EXPECT_FALSE(store.HasKey(BucketGameplay::BUCKET_KEY));
    // A stage writes the level, and no other value.
    DynamicDifficulty::AdjustDifficulty(true);
    Stelvo::Save();
    EXPECT_TRUE(store.HasKey(BucketGameplay::BUCKET_KEY));
    NextRun();
    EXPECT_EQ(Stelvo::GetLong(LEVEL_KEY, -99), 2) << "2 - 0";
    EXPECT_EQ(Stelvo::GetInt(BucketGameplay::COMPLETED_STAGE_COUNT, -99), -99);
}

// Without any settings (no settings module) the level reads the section's defaults too.
class DynamicDifficultyWithoutSettingsTest : public TestSupport::ServiceTest {};

TEST_F(DynamicDifficultyWithoutSettingsTest, TheLevelIsTheDefaultAndEveryMultiplierIsZero) {
    const auto current = DynamicDifficulty::GetDifficultySettingsAndLevel();
    ASSERT_NE(current.settings, nullptr);
    EXPECT_EQ(current.currentLevel, 0);
    EXPECT_EQ(DynamicDifficulty::GetSpottedMultiplier(), 0);
    DynamicDifficulty::AdjustDifficulty(false);  // no save data either: nothing to write to
    EXPECT_EQ(DynamicDifficulty::GetDifficultySettingsAndLevel().currentLevel, 0);
}

}  // namespace
