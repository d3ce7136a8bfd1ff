#pragma once
// Special-offer timing and repeat cool-downs.

#include <string>

#include "core/save_data/bucket_base.h"

namespace SVCore::SaveData {

class BucketSpecialOffer : public BucketBase {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SPECIAL_OFFER";

    static constexpr const char* LAST_OFFER_TIME = "last_offer_time";
    static constexpr const char* REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN = "repeat_cooldown_boots_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN = "repeat_cooldown_sessions_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_LAST_SHOWN_TIME = "repeat_cooldown_last_shown_time";
    static constexpr const char* REPEAT_SHOWN_COUNT = "repeat_shown_count";

    std::string GetBucketKey() const override { return BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        keyBucketDict.Add(LAST_OFFER_TIME, *this);
        keyBucketDict.Add(REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, *this);
        keyBucketDict.Add(REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN, *this);
        keyBucketDict.Add(REPEAT_COOLDOWN_LAST_SHOWN_TIME, *this);
        keyBucketDict.Add(REPEAT_SHOWN_COUNT, *this);
    }

    void TransferAnyKeysToAnotherBucket() override {}
};

}  // namespace SVCore::SaveData
