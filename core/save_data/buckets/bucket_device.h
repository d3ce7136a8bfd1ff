/*
 * Declares a one-key bucket for the vendor id; its load hook is empty, so loaded values stay
 * exactly as they were stored.
 */
#pragma once
// The device's persistent identity.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketDevice : public SaveBucket<BucketDevice> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_DEVICE";

#define BUCKET_DEVICE_KEYS(KEY) \
    KEY(VENDOR_ID, "vendor_id")
    SAVE_BUCKET_KEYS(BUCKET_DEVICE_KEYS)
#undef BUCKET_DEVICE_KEYS

    void ProcessDataFromDisk() override {}
};

}  // namespace SVCore::SaveData
