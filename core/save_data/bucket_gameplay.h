#pragma once
// Saved values of the heist game.

#include <string>

#include "core/save_data/bucket_base.h"

class BucketGameplay : public SVCore::SaveData::BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAY";

    static constexpr const char* STAGE_LOSE_COUNT = "stage_lose_count";
    static constexpr const char* DECLINED_TASER_THIS_STAGE = "declined_taser_this_stage";
    static constexpr const char* DECLINED_TASER_REPEAT_COUNT = "declined_taser_repeat_count";
    static constexpr const char* DYNAMIC_DIFF_LEVEL = "dynamic_difficulty_level";
    static constexpr const char* COMPLETED_STAGE_COUNT = "completed_stage_count";
    static constexpr const char* COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE = "completed_stage_count_post_speed_upgrade";
    static constexpr const char* PLAYER_SPEED = "player_speed";
    static constexpr const char* STAGE_USED_TASER_ON = "stage_used_taser_on";
    static constexpr const char* HAS_USED_TASER = "has_used_taser";
    static constexpr const char* EXTRACTION_ANIM_INDEX = "extraction_anim_index";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(SVCore::SaveData::KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(STAGE_LOSE_COUNT, *this);
        keyBucketDict.Add(DECLINED_TASER_THIS_STAGE, *this);
        keyBucketDict.Add(DECLINED_TASER_REPEAT_COUNT, *this);
        keyBucketDict.Add(DYNAMIC_DIFF_LEVEL, *this);
        keyBucketDict.Add(COMPLETED_STAGE_COUNT, *this);
        keyBucketDict.Add(COMPLETED_STAGE_COUNT_POST_SPEED_UPGRADE, *this);
        keyBucketDict.Add(PLAYER_SPEED, *this);
        keyBucketDict.Add(STAGE_USED_TASER_ON, *this);
        keyBucketDict.Add(HAS_USED_TASER, *this);
        keyBucketDict.Add(EXTRACTION_ANIM_INDEX, *this);
    }
};
