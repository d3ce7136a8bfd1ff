/*
 * Names the heist game's bucket and its ten value keys, which KEYS gathers in the order of their
 * declaration.
 */
#pragma once
// Saved values of the heist game.

#include <array>

#include "core/save_data/save_bucket.h"

// The class sits in the global namespace, so the base is written with its full SVCore::SaveData
// name.
class BucketGameplay : public SVCore::SaveData::SaveBucket<BucketGameplay> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAY";

    static constexpr const char* STAGE_LOSE_COUNT = "stage_lose_count";
    static constexpr const char* DECLINED_TASER_THIS_STAGE = "declined_taser_this_stage";
    static constexpr const char* DECLINED_TASER_REPEAT_COUNT = "declined_taser_repeat_count";
    static constexpr const char* DYNAMIC_DIFF_LEVEL = "dynamic_difficulty_level";
    // This string is also the beginning of the next key's, so the two must be told apart by
    // whole-name comparison, not by prefix.
    static constexpr const char* COMPLETED_STAGE_COUNT = "completed_stage_count";
    static constexpr const char* COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE = "completed_stage_count_post_speed_upgrade";
    static constexpr const char* PLAYER_SPEED = "player_speed";
    static constexpr const char* STAGE_USED_TASER_ON = "stage_used_taser_on";
    static constexpr const char* HAS_USED_TASER = "has_used_taser";
    static constexpr const char* EXTRACTION_ANIM_INDEX = "extraction_anim_index";
    static constexpr std::array KEYS{
        STAGE_LOSE_COUNT,
        DECLINED_TASER_THIS_STAGE,
        DECLINED_TASER_REPEAT_COUNT,
        DYNAMIC_DIFF_LEVEL,
        COMPLETED_STAGE_COUNT,
        COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE,
        PLAYER_SPEED,
        STAGE_USED_TASER_ON,
        HAS_USED_TASER,
        EXTRACTION_ANIM_INDEX,
    };
};
