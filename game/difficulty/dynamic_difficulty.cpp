/*
 * Moves one saved level up or down and scales it by factors from the settings. Every public call
 * first goes through GetDifficultySettingsAndLevel, which pairs the level with the section it
 * belongs to, so the step, the bounds and the factors used in one call come from the same
 * document. The arithmetic goes through the saturating helpers, because a wrapped sum or product
 * would turn a very high level into a very low one. AdjustDifficulty alone saves a result; the
 * getters only multiply.
 */
#include "game/difficulty/dynamic_difficulty.h"

#include <cstdint>
#include <limits>

#include "core/save_data/buckets/bucket_gameplay.h"
#include "core/utils/single_precision.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"

namespace {

using Limits = std::numeric_limits<int64_t>;

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells the side:
    // max + 1 stays max.
    return b > 0 ? Limits::max() : Limits::min();
}

int64_t SaturatingSubtract(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // A difference overflows only when the signs differ; taking away a negative b overflows
    // upward, a positive one downward.
    return b < 0 ? Limits::max() : Limits::min();
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // A zero operand cannot overflow, so equal signs here mean a product too large and unequal
    // signs one too small.
    return (a < 0) == (b < 0) ? Limits::max() : Limits::min();
}

// Truncation toward zero; beyond the 64-bit range the nearest limit.
int64_t SaturatingInt64(float value) {
    // 2^63 is exact in float; every float below it converts without overflow.
    constexpr float TWO_TO_63 = 9223372036854775808.0f;
    if (value >= TWO_TO_63) return Limits::max();
    // The comparison is strict because -2^63 itself fits in 64 bits.
    if (value < -TWO_TO_63) return Limits::min();
    return static_cast<int64_t>(value);
}

// The clamp on floats, in this order: below the minimum gives the minimum, else above the
// maximum gives the maximum (so with min > max, anything not below min gives max).
float ClampOnFloats(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

// The member pointer picks the factor, so all the getters share one path: level 3 with a factor of
// 50 gives 150.
int64_t LevelTimes(int32_t DynamicDifficulty::Settings::*factor) {
    const DynamicDifficulty::SettingsAndLevel current = DynamicDifficulty::GetDifficultySettingsAndLevel();
    return SaturatingMultiply(current.currentLevel, (*current.settings).*factor);
}

}  // namespace

DynamicDifficulty::SettingsAndLevel DynamicDifficulty::GetDifficultySettingsAndLevel() {
    const auto document = Stelvo::GetGameSettings();
    std::shared_ptr<const Settings> settings;
    if (document) settings = document->dynamicDifficultySettings;
    if (!settings) settings = std::make_shared<const Settings>();
    // Needs the section first, as its default level stands in for an absent saved one; the move
    // below must stay after this read.
    const int64_t level = Stelvo::GetLong(BucketGameplay::DYNAMIC_DIFF_LEVEL, settings->defaultDynamicDifficultyLevel);
    return {std::move(settings), level};
}

void DynamicDifficulty::AdjustDifficulty(bool playerWon) {
    const SettingsAndLevel current = GetDifficultySettingsAndLevel();
    const Settings& s = *current.settings;
    const int64_t moved = playerWon ? SaturatingSubtract(current.currentLevel, s.dynamicDifficultyDecreaseAmount)
                                    : SaturatingAdd(current.currentLevel, s.dynamicDifficultyIncreaseAmount);
    // With level 4, an increase of 2 and a maximum of 5, a failure moves to 6 and saves 5. Above
    // 2^24 the float conversion drops single units: 16777217 becomes 16777216.
    const float clamped = ClampOnFloats(static_cast<float>(moved), static_cast<float>(s.minDynamicDifficultyLevel),
                                        static_cast<float>(s.maxDynamicDifficultyLevel));
    Stelvo::SetLong(BucketGameplay::DYNAMIC_DIFF_LEVEL, SaturatingInt64(clamped));
}

int64_t DynamicDifficulty::GetEnemyMovementMultiplier() {
    return LevelTimes(&Settings::enemyRoutineDifficultyMultiplier);
}

int64_t DynamicDifficulty::GetSpottedMultiplier() { return LevelTimes(&Settings::gameOverAfterSpottedMultiplier); }

int64_t DynamicDifficulty::GetCameraMultiplier() { return LevelTimes(&Settings::cameraRoutineDifficultyMultiplier); }

int64_t DynamicDifficulty::GetLaserMovementMultiplier() {
    return LevelTimes(&Settings::laserRoutineDifficultyMultiplier);
}

int64_t DynamicDifficulty::GetLaserOnOffMultiplier() { return LevelTimes(&Settings::laserOnOffDifficultyMultiplier); }
