/*
 * Declares the counters for the boot and game subscription pop-ups as one bucket.
 */
#pragma once
// Subscription pop-up counters.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketSubscription : public SaveBucket<BucketSubscription> {
public:
    // The stored name is plural, unlike the class name; it must stay as it is for existing entries
    // to be found.
    static constexpr const char* BUCKET_KEY = "BUCKET_SUBSCRIPTIONS";

#define BUCKET_SUBSCRIPTION_KEYS(KEY)                                         \
    KEY(BOOT_POPUP_TIMES_SHOWN, "BOOT_POPUP_TIMES_SHOWN")                     \
    KEY(BOOT_POPUP_BOOT_COUNT_LAST_SHOWN, "BOOT_POPUP_BOOT_COUNT_LAST_SHOWN") \
    KEY(GAME_POPUP_TIMES_SHOWN, "GAME_POPUP_TIMES_SHOWN")
    SAVE_BUCKET_KEYS(BUCKET_SUBSCRIPTION_KEYS)
#undef BUCKET_SUBSCRIPTION_KEYS
};

}  // namespace SVCore::SaveData
