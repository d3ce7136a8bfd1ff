/*
 * Names a bucket that pairs a count key with a JSON key; KEYS lists both and deduces its length
 * from them.
 */
#pragma once
// Unsent analytics events, per item index (sub-key).

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketAnalyticsProviderLocalStorage : public SaveBucket<BucketAnalyticsProviderLocalStorage> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE";

    static constexpr const char* ITEM_COUNT = "item_count";
    static constexpr const char* ITEM_JSON = "item_json";
    static constexpr std::array KEYS{ITEM_COUNT, ITEM_JSON};
};

}  // namespace SVCore::SaveData
