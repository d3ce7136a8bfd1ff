/*
 * Names the subscription bucket and its three counters, two for the boot pop-up and one for the
 * game pop-up. The stored bucket name is the plural "BUCKET_SUBSCRIPTIONS", unlike the class name.
 */
#pragma once
// Subscription pop-up counters.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketSubscription : public SaveBucket<BucketSubscription> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_SUBSCRIPTIONS";

    static constexpr const char* BOOT_POPUP_TIMES_SHOWN = "BOOT_POPUP_TIMES_SHOWN";
    static constexpr const char* BOOT_POPUP_BOOT_COUNT_LAST_SHOWN = "BOOT_POPUP_BOOT_COUNT_LAST_SHOWN";
    static constexpr const char* GAME_POPUP_TIMES_SHOWN = "GAME_POPUP_TIMES_SHOWN";
    static constexpr std::array KEYS{BOOT_POPUP_TIMES_SHOWN, BOOT_POPUP_BOOT_COUNT_LAST_SHOWN, GAME_POPUP_TIMES_SHOWN};
};

}  // namespace SVCore::SaveData
