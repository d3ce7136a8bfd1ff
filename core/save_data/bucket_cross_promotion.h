#pragma once
// Cross-promotion counters, mostly per location (sub-key).

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketCrossPromotion : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CROSS_PROMOTION";

    static constexpr const char* CROSSPROMO_BOOT_COUNTER = "interstitial_boot_counter";
    static constexpr const char* CROSSPROMO_BOOT_FIRST = "interstitial_boot_first";
    static constexpr const char* INTERSTITITAL_SHOWN_TIMESTAMP = "interstitial_shown_timestamp";
    static constexpr const char* INTERSTITITAL_SHOWN_THIS_SESSION = "interstitial_shown_this_session";
    static constexpr const char* CROSSPROMO_ADD_FIRST = "banner_first";
    static constexpr const char* CROSSPROMO_ADD_COUNTER = "banner_counter";
    static constexpr const char* PROMOTION_HASH = "CrossPromotionLocHash";
    static constexpr const char* PROMOTION_INDEX = "CrossPromotionLocIndex";
    static constexpr const char* PROMOTION_DAY = "CrossPromotionLocDay";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(CROSSPROMO_BOOT_COUNTER, *this);
        keyBucketDict.Add(CROSSPROMO_BOOT_FIRST, *this);
        keyBucketDict.Add(INTERSTITITAL_SHOWN_TIMESTAMP, *this);
        keyBucketDict.Add(INTERSTITITAL_SHOWN_THIS_SESSION, *this);
        keyBucketDict.Add(CROSSPROMO_ADD_FIRST, *this);
        keyBucketDict.Add(CROSSPROMO_ADD_COUNTER, *this);
        keyBucketDict.Add(PROMOTION_HASH, *this);
        keyBucketDict.Add(PROMOTION_INDEX, *this);
        keyBucketDict.Add(PROMOTION_DAY, *this);
    }
};

}  // namespace SVCore::SaveData
