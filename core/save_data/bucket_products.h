#pragma once
// Product rewards.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketProducts : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_PRODUCTS";

    static constexpr const char* VIDEO_REWARD_KEY = "VIDEO_REWARD_KEY_";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(VIDEO_REWARD_KEY, *this);
    }
};

}  // namespace SVCore::SaveData
