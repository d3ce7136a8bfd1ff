/*
 * Declares the heist game's save keys from one list, which yields both the constants used by
 * callers and the KEYS array that SaveBucket registers.
 */
#pragma once
// Saved values of the heist game.

#include "core/save_data/buckets/save_bucket.h"

// The class sits outside the SVCore::SaveData namespace, so its base has to be named in full.
class BucketGameplay : public SVCore::SaveData::SaveBucket<BucketGameplay> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAY";

// Each text must be unique across all buckets sharing a KeyBucketDictionary, as a repeat makes
// registration throw; within this list, a repeat already stops the build.
#define BUCKET_GAMEPLAY_KEYS(KEY)                                                             \
    KEY(STAGE_LOSE_COUNT, "stage_lose_count")                                                 \
    KEY(DECLINED_TASER_THIS_STAGE, "declined_taser_this_stage")                               \
    KEY(DECLINED_TASER_REPEAT_COUNT, "declined_taser_repeat_count")                           \
    KEY(DYNAMIC_DIFF_LEVEL, "dynamic_difficulty_level")                                       \
    KEY(COMPLETED_STAGE_COUNT, "completed_stage_count")                                       \
    KEY(COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE, "completed_stage_count_post_speed_upgrade") \
    KEY(PLAYER_SPEED, "player_speed")                                                         \
    KEY(STAGE_USED_TASER_ON, "stage_used_taser_on")                                           \
    KEY(HAS_USED_TASER, "has_used_taser")                                                     \
    KEY(EXTRACTION_ANIM_INDEX, "extraction_anim_index")
    SAVE_BUCKET_KEYS(BUCKET_GAMEPLAY_KEYS)
#undef BUCKET_GAMEPLAY_KEYS
};
