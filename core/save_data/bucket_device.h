#pragma once
// The device's persistent identity.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketDevice : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEVICE";

    static constexpr const char* VENDOR_ID = "vendor_id";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(VENDOR_ID, *this);
    }

    void ProcessDataFromDisk() override {}
};

}  // namespace SVCore::SaveData
