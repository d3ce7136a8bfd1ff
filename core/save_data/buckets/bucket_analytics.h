/*
 * Names the analytics bucket and its one key through a macro list, undefined after use so that it
 * does not reach including files.
 */
#pragma once
// Analytics state.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketAnalytics : public SaveBucket<BucketAnalytics> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS";

#define BUCKET_ANALYTICS_KEYS(KEY)                              \
    KEY(SENT_PLAYER_INSTALL_EVENT, "sent_player_install_event")
    SAVE_BUCKET_KEYS(BUCKET_ANALYTICS_KEYS)
#undef BUCKET_ANALYTICS_KEYS
};

}  // namespace SVCore::SaveData
