#pragma once
// Product rewards, the items bought with real money that the client owns, and
// the platform transactions already granted.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketProducts : public SaveBucket<BucketProducts> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PRODUCTS";

#define BUCKET_PRODUCTS_KEYS(KEY)                                              \
    KEY(VIDEO_REWARD_KEY, "VIDEO_REWARD_KEY_")                                 \
    KEY(CLIENT_NON_CONSUMABLE_PURCHASES, "CLIENT_NON_CONSUMABLE_PURCHASES")   \
    KEY(PROCESSED_PURCHASE_TRANSACTIONS, "PROCESSED_PURCHASE_TRANSACTIONS")
    SAVE_BUCKET_KEYS(BUCKET_PRODUCTS_KEYS)
#undef BUCKET_PRODUCTS_KEYS
};

}  // namespace SVCore::SaveData
