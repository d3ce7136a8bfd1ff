#pragma once
// Subscription pop-up counters.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketSubscription : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SUBSCRIPTIONS";

    static constexpr const char* BOOT_POPUP_TIMES_SHOWN = "BOOT_POPUP_TIMES_SHOWN";
    static constexpr const char* BOOT_POPUP_BOOT_COUNT_LAST_SHOWN = "BOOT_POPUP_BOOT_COUNT_LAST_SHOWN";
    static constexpr const char* GAME_POPUP_TIMES_SHOWN = "GAME_POPUP_TIMES_SHOWN";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(BOOT_POPUP_TIMES_SHOWN, *this);
        keyBucketDict.Add(BOOT_POPUP_BOOT_COUNT_LAST_SHOWN, *this);
        keyBucketDict.Add(GAME_POPUP_TIMES_SHOWN, *this);
    }
};

}  // namespace SVCore::SaveData
