#pragma once
// Advertising state.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketAds : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ADS";

    static constexpr const char* ADS_WATCHED = "ads_watched";
    static constexpr const char* FREE_NO_ADS_TIME = "free_no_ads_time";
    static constexpr const char* HAS_PURCHASED_NO_ADS = "has_purchased_no_ads";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(ADS_WATCHED, *this);
        keyBucketDict.Add(FREE_NO_ADS_TIME, *this);
        keyBucketDict.Add(HAS_PURCHASED_NO_ADS, *this);
    }
};

}  // namespace SVCore::SaveData
