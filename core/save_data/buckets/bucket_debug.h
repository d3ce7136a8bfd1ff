/*
 * Declares a bucket with a single key, so the debug settings load and save apart from the other
 * groups of values.
 */
#pragma once
// Debug tool settings.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketDebug : public SaveBucket<BucketDebug> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEBUG";

#define BUCKET_DEBUG_KEYS(KEY)                  \
    KEY(DEBUGGER_SETTINGS, "debugger_settings")
    SAVE_BUCKET_KEYS(BUCKET_DEBUG_KEYS)
#undef BUCKET_DEBUG_KEYS
};

}  // namespace SVCore::SaveData
