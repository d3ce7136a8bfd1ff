/*
 * Declares a one-key bucket that records whether the rating prompt was shown, registered and
 * stored through the SaveBucket base.
 */
#pragma once
// Rating prompt state.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketRating : public SaveBucket<BucketRating> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_RATING";

#define BUCKET_RATING_KEYS(KEY)       \
    KEY(RATING_SHOWN, "RATING_SHOWN")
    SAVE_BUCKET_KEYS(BUCKET_RATING_KEYS)
#undef BUCKET_RATING_KEYS
};

}  // namespace SVCore::SaveData
