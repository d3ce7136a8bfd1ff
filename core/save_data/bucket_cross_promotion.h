/*
 * Names the cross-promotion bucket and its nine value keys, all gathered in KEYS.
 */
#pragma once
// Cross-promotion counters, mostly per location (sub-key).

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketCrossPromotion : public SaveBucket<BucketCrossPromotion> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CROSS_PROMOTION";

    // The constants and their stored strings differ: CROSSPROMO_BOOT_COUNTER stands for
    // "interstitial_boot_counter" and CROSSPROMO_ADD_COUNTER for "banner_counter", so trace saved
    // data by the string.
    static constexpr const char* CROSSPROMO_BOOT_COUNTER = "interstitial_boot_counter";
    static constexpr const char* CROSSPROMO_BOOT_FIRST = "interstitial_boot_first";
    static constexpr const char* INTERSTITITAL_SHOWN_TIMESTAMP = "interstitial_shown_timestamp";
    static constexpr const char* INTERSTITITAL_SHOWN_THIS_SESSION = "interstitial_shown_this_session";
    static constexpr const char* CROSSPROMO_ADD_FIRST = "banner_first";
    static constexpr const char* CROSSPROMO_ADD_COUNTER = "banner_counter";
    static constexpr const char* PROMOTION_HASH = "CrossPromotionLocHash";
    static constexpr const char* PROMOTION_INDEX = "CrossPromotionLocIndex";
    static constexpr const char* PROMOTION_DAY = "CrossPromotionLocDay";
    // The length is deduced from this list, so a key declared above but left out here compiles
    // without complaint and is simply absent from KEYS.
    static constexpr std::array KEYS{
        CROSSPROMO_BOOT_COUNTER,
        CROSSPROMO_BOOT_FIRST,
        INTERSTITITAL_SHOWN_TIMESTAMP,
        INTERSTITITAL_SHOWN_THIS_SESSION,
        CROSSPROMO_ADD_FIRST,
        CROSSPROMO_ADD_COUNTER,
        PROMOTION_HASH,
        PROMOTION_INDEX,
        PROMOTION_DAY,
    };
};

}  // namespace SVCore::SaveData
