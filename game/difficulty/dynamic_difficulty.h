#pragma once
// DynamicDifficulty: the saved dynamic difficulty level ("dynamic_difficulty_level" in the
// gameplay bucket, 64-bit; absent reads as the section's default level). A failed stage
// raises it by the increase amount, a won one lowers it by the decrease amount, and the
// result is kept within [min, max] (see AdjustDifficulty). Enemies, patrol paths, cameras
// and lasers add level x their factor, as milliseconds, to their waits and reaction times,
// so with positive factors a struggling player gets more time.
//
// The settings section is fetched at every call, since an update replaces the document
// whole; a missing document or section reads the section's defaults (all 0). Writes nothing
// but the level, and that only in AdjustDifficulty. Stateless; main thread only.

#include <cstdint>
#include <memory>

#include "settings/sections/gameplay/dynamic_difficulty_settings.h"

class DynamicDifficulty {
public:
    using Settings = SVGameSettings::GameSettings::GameSettings::DynamicDifficultySettings;

    struct SettingsAndLevel {
        // The current document's section, or a default one; shared, so it stays valid
        // after the document is replaced.
        std::shared_ptr<const Settings> settings;
        int64_t currentLevel = 0;
    };

    DynamicDifficulty() = delete;

    // After a completed stage (true) or a failed one (false): the saved level moves by one
    // step in 64-bit arithmetic that saturates, is clamped on single-precision values
    // (converted to float; below the minimum gives the minimum, else above the maximum gives
    // the maximum, so a minimum above the maximum gives the maximum for anything not below
    // the minimum), truncated back to a whole number and saved.
    static void AdjustDifficulty(bool playerWon);
    static SettingsAndLevel GetDifficultySettingsAndLevel();

    // Saved level x one factor, as a 64-bit product that saturates at the 64-bit limits.
    static int64_t GetEnemyMovementMultiplier();    // enemyRoutineDifficultyMultiplier
    static int64_t GetSpottedMultiplier();          // gameOverAfterSpottedMultiplier
    static int64_t GetCameraMultiplier();           // cameraRoutineDifficultyMultiplier
    static int64_t GetLaserMovementMultiplier();    // laserRoutineDifficultyMultiplier
    static int64_t GetLaserOnOffMultiplier();       // laserOnOffDifficultyMultiplier
};
