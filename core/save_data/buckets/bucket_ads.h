/*
 * Names the advertising bucket and describes its three keys as one macro list of constant and
 * string pairs, which SAVE_BUCKET_KEYS expands inside the class.
 */
#pragma once
// Advertising state.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketAds : public SaveBucket<BucketAds> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ADS";

#define BUCKET_ADS_KEYS(KEY)                          \
    KEY(ADS_WATCHED, "ads_watched")                   \
    KEY(FREE_NO_ADS_TIME, "free_no_ads_time")         \
    KEY(HAS_PURCHASED_NO_ADS, "has_purchased_no_ads")
    SAVE_BUCKET_KEYS(BUCKET_ADS_KEYS)
#undef BUCKET_ADS_KEYS
};

}  // namespace SVCore::SaveData
