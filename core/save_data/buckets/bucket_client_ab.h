#pragma once
// Client A/B groups, per test id (sub-key).

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketClientAB : public SaveBucket<BucketClientAB> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CLIENT_AB";

#define BUCKET_CLIENT_AB_KEYS(KEY)      \
    KEY(AB_TEST_GROUP, "AB_TEST_GROUP")
    SAVE_BUCKET_KEYS(BUCKET_CLIENT_AB_KEYS)
#undef BUCKET_CLIENT_AB_KEYS
};

}  // namespace SVCore::SaveData
