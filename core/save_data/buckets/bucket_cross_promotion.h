/*
 * Declares the keys of one cross-promotion save bucket; the SaveBucket base registers them and
 * names the store entry that keeps them together.
 */
#pragma once
// Cross-promotion counters, mostly per location (sub-key).

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketCrossPromotion : public SaveBucket<BucketCrossPromotion> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CROSS_PROMOTION";

// Saved data holds the quoted texts, not the constant names: CROSSPROMO_ADD_FIRST is kept under
// banner_first. A changed text no longer finds values saved under the old one, while a renamed
// constant leaves saved data readable.
#define BUCKET_CROSS_PROMOTION_KEYS(KEY)                                     \
    KEY(CROSSPROMO_BOOT_COUNTER, "interstitial_boot_counter")                \
    KEY(CROSSPROMO_BOOT_FIRST, "interstitial_boot_first")                    \
    KEY(INTERSTITITAL_SHOWN_TIMESTAMP, "interstitial_shown_timestamp")       \
    KEY(INTERSTITITAL_SHOWN_THIS_SESSION, "interstitial_shown_this_session") \
    KEY(CROSSPROMO_ADD_FIRST, "banner_first")                                \
    KEY(CROSSPROMO_ADD_COUNTER, "banner_counter")                            \
    KEY(PROMOTION_HASH, "CrossPromotionLocHash")                             \
    KEY(PROMOTION_INDEX, "CrossPromotionLocIndex")                           \
    KEY(PROMOTION_DAY, "CrossPromotionLocDay")
    SAVE_BUCKET_KEYS(BUCKET_CROSS_PROMOTION_KEYS)
#undef BUCKET_CROSS_PROMOTION_KEYS
};

}  // namespace SVCore::SaveData
