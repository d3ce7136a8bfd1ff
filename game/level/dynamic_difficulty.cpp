/*
 * Keeps one saved number that falls after a win and rises after a loss. Both methods read the
 * settings afresh and fall back to the default level while nothing is saved under LEVEL_KEY.
 * GetLevel returns the saved value unclamped, so changed bounds take effect only at the next
 * AdjustDifficulty.
 */
#include "game/level/dynamic_difficulty.h"

#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/dynamic_difficulty_settings.h"

namespace {

// Without a settings section all of these stay 0, and AdjustDifficulty then clamps whatever level
// was saved to 0.
struct Bounds {
    int64_t defaultDynamicDifficultyLevel = 0;
    int64_t minDynamicDifficultyLevel = 0;
    int64_t maxDynamicDifficultyLevel = 0;
    int64_t dynamicDifficultyIncreaseAmount = 0;
    int64_t dynamicDifficultyDecreaseAmount = 0;
};

// From the section of the current document (fetched at every use), or its defaults.
Bounds Settings() {
    Bounds b;
    const auto document = Stelvo::GetGameSettings();
    if (!document || !document->dynamicDifficultySettings) return b;
    const auto& s = *document->dynamicDifficultySettings;
    b.defaultDynamicDifficultyLevel = s.defaultDynamicDifficultyLevel;
    b.minDynamicDifficultyLevel = s.minDynamicDifficultyLevel;
    b.maxDynamicDifficultyLevel = s.maxDynamicDifficultyLevel;
    b.dynamicDifficultyIncreaseAmount = s.dynamicDifficultyIncreaseAmount;
    b.dynamicDifficultyDecreaseAmount = s.dynamicDifficultyDecreaseAmount;
    return b;
}

}  // namespace

int64_t DynamicDifficulty::GetLevel() { return Stelvo::GetLong(LEVEL_KEY, Settings().defaultDynamicDifficultyLevel); }

void DynamicDifficulty::AdjustDifficulty(bool playerWon) {
    const auto settings = Settings();
    const int64_t level = Stelvo::GetLong(LEVEL_KEY, settings.defaultDynamicDifficultyLevel);
    // With steps of 1 and bounds 0 to 10, a win at level 5 saves 4, and a loss at 10 gives 11,
    // which is clamped back to 10.
    const int64_t next = playerWon ? level - settings.dynamicDifficultyDecreaseAmount
                                   : level + settings.dynamicDifficultyIncreaseAmount;
    // Clamped on single-precision values: below the minimum gives the minimum, else above the maximum the maximum.
    float clamped = static_cast<float>(next);
    if (clamped < static_cast<float>(settings.minDynamicDifficultyLevel))
        clamped = static_cast<float>(settings.minDynamicDifficultyLevel);
    else if (clamped > static_cast<float>(settings.maxDynamicDifficultyLevel))
        clamped = static_cast<float>(settings.maxDynamicDifficultyLevel);
    Stelvo::SetLong(LEVEL_KEY, static_cast<int64_t>(clamped));
}
