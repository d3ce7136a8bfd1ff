#pragma once
// Product rewards.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketProducts : public SaveBucket<BucketProducts> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PRODUCTS";

#define BUCKET_PRODUCTS_KEYS(KEY)              \
    KEY(VIDEO_REWARD_KEY, "VIDEO_REWARD_KEY_")
    SAVE_BUCKET_KEYS(BUCKET_PRODUCTS_KEYS)
#undef BUCKET_PRODUCTS_KEYS
};

}  // namespace SVCore::SaveData
