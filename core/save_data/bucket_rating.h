#pragma once
// Rating prompt state.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketRating : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_RATING";

    static constexpr const char* RATING_SHOWN = "RATING_SHOWN";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(RATING_SHOWN, *this);
    }
};

}  // namespace SVCore::SaveData
