#pragma once
// Client A/B groups, per test id (sub-key).

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketClientAB : public SaveBucket<BucketClientAB> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_CLIENT_AB";

    static constexpr const char* AB_TEST_GROUP = "AB_TEST_GROUP";
    static constexpr std::array KEYS{AB_TEST_GROUP};
};

}  // namespace SVCore::SaveData
