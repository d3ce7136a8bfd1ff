/*
 * Names the products bucket and its one key, whose trailing underscore is part of the string and
 * must be kept.
 */
#pragma once
// Product rewards.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketProducts : public SaveBucket<BucketProducts> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PRODUCTS";

    static constexpr const char* VIDEO_REWARD_KEY = "VIDEO_REWARD_KEY_";
    static constexpr std::array KEYS{VIDEO_REWARD_KEY};
};

}  // namespace SVCore::SaveData
