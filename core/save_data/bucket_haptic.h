#pragma once
// Haptics switch.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketHaptic : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";

    static constexpr const char* HAPTIC_ENABLED = "haptic_enabled";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(HAPTIC_ENABLED, *this);
    }
};

}  // namespace SVCore::SaveData
