/*
 * Names the device bucket and its one key.
 */
#pragma once
// The device's persistent identity.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketDevice : public SaveBucket<BucketDevice> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEVICE";

    static constexpr const char* VENDOR_ID = "vendor_id";
    static constexpr std::array KEYS{VENDOR_ID};

    // The empty body replaces the base's step, so this bucket does no work here.
    void ProcessDataFromDisk() override {}
};

}  // namespace SVCore::SaveData
