/*
 * Declares a one-key bucket for the haptics switch, kept in its own store entry so that changing
 * it rewrites little data.
 */
#pragma once
// Haptics switch.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketHaptic : public SaveBucket<BucketHaptic> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_HAPTIC_MANAGER";

#define BUCKET_HAPTIC_KEYS(KEY)           \
    KEY(HAPTIC_ENABLED, "haptic_enabled")
    SAVE_BUCKET_KEYS(BUCKET_HAPTIC_KEYS)
#undef BUCKET_HAPTIC_KEYS
};

}  // namespace SVCore::SaveData
