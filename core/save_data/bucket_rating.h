/*
 * Names the rating bucket and its one key, whose string is the same as the constant's name.
 */
#pragma once
// Rating prompt state.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketRating : public SaveBucket<BucketRating> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_RATING";

    static constexpr const char* RATING_SHOWN = "RATING_SHOWN";
    static constexpr std::array KEYS{RATING_SHOWN};
};

}  // namespace SVCore::SaveData
