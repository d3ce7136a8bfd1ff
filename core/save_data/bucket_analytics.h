/*
 * Names the analytics bucket and its only value key, so KEYS is deduced as an array of one
 * element.
 */
#pragma once
// Analytics state.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketAnalytics : public SaveBucket<BucketAnalytics> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_ANALYTICS";

    static constexpr const char* SENT_PLAYER_INSTALL_EVENT = "sent_player_install_event";
    static constexpr std::array KEYS{SENT_PLAYER_INSTALL_EVENT};
};

}  // namespace SVCore::SaveData
