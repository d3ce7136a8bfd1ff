/*
 * Names the haptics bucket, stored as "BUCKET_HAPTIC_MANAGER" rather than after the class, and its
 * single switch key.
 */
#pragma once
// Haptics switch.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketHaptic : public SaveBucket<BucketHaptic> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";

    static constexpr const char* HAPTIC_ENABLED = "haptic_enabled";
    static constexpr std::array KEYS{HAPTIC_ENABLED};
};

}  // namespace SVCore::SaveData
