#pragma once
// DynamicDifficulty: the saved dynamic difficulty level, one step down after
// a completed stage and one step up after a failed one, kept within the
// settings' bounds ("dynamicDifficultySettings"). Enemies read it through
// per-kind multipliers (added later).

#include <cstdint>

class DynamicDifficulty {
public:
    static constexpr const char* LEVEL_KEY = "dynamic_difficulty_level";

    static void AdjustDifficulty(bool playerWon);
    // The saved level (absent: the settings' default level).
    static int64_t GetLevel();
};
