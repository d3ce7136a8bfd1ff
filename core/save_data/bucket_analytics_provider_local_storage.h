#pragma once
// Unsent analytics events, per item index (sub-key).

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketAnalyticsProviderLocalStorage : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE";

    static constexpr const char* ITEM_COUNT = "item_count";
    static constexpr const char* ITEM_JSON = "item_json";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(ITEM_COUNT, *this);
        keyBucketDict.Add(ITEM_JSON, *this);
    }
};

}  // namespace SVCore::SaveData
