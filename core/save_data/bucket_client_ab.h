#pragma once
// Client A/B groups, per test id (sub-key).

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketClientAB : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CLIENT_AB";

    static constexpr const char* AB_TEST_GROUP = "AB_TEST_GROUP";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(AB_TEST_GROUP, *this);
    }
};

}  // namespace SVCore::SaveData
