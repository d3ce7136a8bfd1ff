/*
 * Names the special-offer bucket and its five value keys: one for the last offer's time and four
 * for repeats, which record boots, sessions, time and a count. KEYS gathers all five.
 */
#pragma once
// Special-offer timing and repeat cool-downs.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketSpecialOffer : public SaveBucket<BucketSpecialOffer> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SPECIAL_OFFER";

    static constexpr const char* LAST_OFFER_TIME = "last_offer_time";
    static constexpr const char* REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN = "repeat_cooldown_boots_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN = "repeat_cooldown_sessions_at_last_shown";
    static constexpr const char* REPEAT_COOLDOWN_LAST_SHOWN_TIME = "repeat_cooldown_last_shown_time";
    static constexpr const char* REPEAT_SHOWN_COUNT = "repeat_shown_count";
    static constexpr std::array KEYS{
        LAST_OFFER_TIME,
        REPEAT_COOLDOWN_BOOTS_AT_LAST_SHOWN,
        REPEAT_COOLDOWN_SESSIONS_AT_LAST_SHOWN,
        REPEAT_COOLDOWN_LAST_SHOWN_TIME,
        REPEAT_SHOWN_COUNT,
    };

    // The empty body replaces the base's step, so no key of this bucket is moved to another one
    // here.
    void TransferAnyKeysToAnotherBucket() override {}
};

}  // namespace SVCore::SaveData
