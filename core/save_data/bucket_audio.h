#pragma once
// Music and sound switches.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketAudio : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "Audio";

    static constexpr const char* MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr const char* SFX_ENABLED = "SFX_ENABLED";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(MUSIC_ENABLED, *this);
        keyBucketDict.Add(SFX_ENABLED, *this);
    }
};

}  // namespace SVCore::SaveData
