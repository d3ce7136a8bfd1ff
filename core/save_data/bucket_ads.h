/*
 * Gives the advertising bucket its storage name and three value keys; KEYS gathers them where the
 * SaveBucket base can reach them through its template argument.
 */
#pragma once
// Advertising state.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketAds : public SaveBucket<BucketAds> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ADS";

    static constexpr const char* ADS_WATCHED = "ads_watched";
    static constexpr const char* FREE_NO_ADS_TIME = "free_no_ads_time";
    static constexpr const char* HAS_PURCHASED_NO_ADS = "has_purchased_no_ads";
    static constexpr std::array KEYS{ADS_WATCHED, FREE_NO_ADS_TIME, HAS_PURCHASED_NO_ADS};
};

}  // namespace SVCore::SaveData
