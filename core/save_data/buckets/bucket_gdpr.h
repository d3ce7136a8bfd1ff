#pragma once
// Privacy consent answers, per consent id (sub-key).

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketGDPR : public SaveBucket<BucketGDPR> {
public:
    static constexpr const char* BUCKET_KEY = "GDPR";

#define BUCKET_GDPR_KEYS(KEY)        \
    KEY(AGREED, "agreed_")           \
    KEY(TIME_AGREED, "time_agreed_")
    SAVE_BUCKET_KEYS(BUCKET_GDPR_KEYS)
#undef BUCKET_GDPR_KEYS
};

}  // namespace SVCore::SaveData
