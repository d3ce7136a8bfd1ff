/*
 * Names the debug bucket and the single key under which the tool settings are kept, which KEYS
 * repeats.
 */
#pragma once
// Debug tool settings.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketDebug : public SaveBucket<BucketDebug> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEBUG";

    static constexpr const char* DEBUGGER_SETTINGS = "debugger_settings";
    static constexpr std::array KEYS{DEBUGGER_SETTINGS};
};

}  // namespace SVCore::SaveData
