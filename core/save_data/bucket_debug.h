#pragma once
// Debug tool settings.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketDebug : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEBUG";

    static constexpr const char* DEBUGGER_SETTINGS = "debugger_settings";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(DEBUGGER_SETTINGS, *this);
    }
};

}  // namespace SVCore::SaveData
