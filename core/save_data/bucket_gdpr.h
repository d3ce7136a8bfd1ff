#pragma once
// Privacy consent answers, per consent id (sub-key).

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketGDPR : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "GDPR";

    static constexpr const char* AGREED = "agreed_";
    static constexpr const char* TIME_AGREED = "time_agreed_";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(AGREED, *this);
        keyBucketDict.Add(TIME_AGREED, *this);
    }
};

}  // namespace SVCore::SaveData
