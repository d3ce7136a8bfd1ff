#pragma once
// EarningsPerStage: the money the stage just completed pays, from the "earningSettings"
// section. An ordinary stage pays ceil(stageBase + stageMulti x c), c being the saved
// "completed_stage_count" (absent reads as 1); a world's end stage pays
// ceil(levelBase + levelMulti x (w + 1)), w being the saved world number (not the looped
// world index). Products and sums are single-precision, each rounded to float as written
// (never fused or widened), and the result is rounded up; a result beyond the int range
// saturates at its limits (NaN, from settings summing to inf - inf, pays 0).
//
// The section is fetched at every call; a missing document or section reads the section's
// defaults (all 0), so pays 0. Reads only.
// Stateless; main thread only.

#include <cstdint>

class EarningsPerStage {
public:
    EarningsPerStage() = delete;

    // `isEndStage` and `currentWorld` are the level manager's IsEndStage and CurrentWorld
    // for the stage just completed.
    static int32_t GetEarnings(bool isEndStage, int32_t currentWorld);
};
