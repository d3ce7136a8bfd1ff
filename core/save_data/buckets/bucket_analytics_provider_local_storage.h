/*
 * Names a bucket with a count key and a JSON key, both given once in a macro list that
 * SAVE_BUCKET_KEYS expands, so constant and string stay paired.
 */
#pragma once
// Unsent analytics events, per item index (sub-key).

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketAnalyticsProviderLocalStorage : public SaveBucket<BucketAnalyticsProviderLocalStorage> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE";

#define BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE_KEYS(KEY) \
    KEY(ITEM_COUNT, "item_count")                         \
    KEY(ITEM_JSON, "item_json")
    SAVE_BUCKET_KEYS(BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE_KEYS)
#undef BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE_KEYS
};

}  // namespace SVCore::SaveData
