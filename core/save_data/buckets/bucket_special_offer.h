/*
 * Declares the keys that time special offers and their repeats, registered by SaveBucket and
 * stored as one entry.
 */
#pragma once
// Special-offer timing and repeat cool-downs.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

// The empty transfer override does the same as the base's version, so this bucket hands no keys to
// another one.
class BucketSpecialOffer : public SaveBucket<BucketSpecialOffer> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SPECIAL_OFFER";

// The cool-down keys keep the boots, sessions and time of the last showing side by side.
#define BUCKET_SPECIAL_OFFER_KEYS(KEY)                                                    \
    KEY(LAST_OFFER_TIME, "last_offer_time")                                               \
    KEY(REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN, "repeat_cooldown_boots_at_last_shown")       \
    KEY(REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN, "repeat_cooldown_sessions_at_last_shown") \
    KEY(REPEAT_COOLDOWN_LAST_SHOWN_TIME, "repeat_cooldown_last_shown_time")               \
    KEY(REPEAT_SHOWN_COUNT, "repeat_shown_count")
    SAVE_BUCKET_KEYS(BUCKET_SPECIAL_OFFER_KEYS)
#undef BUCKET_SPECIAL_OFFER_KEYS

    void TransferAnyKeysToAnotherBucket() override {}
};

}  // namespace SVCore::SaveData
