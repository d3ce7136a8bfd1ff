#pragma once
// Privacy consent answers, per consent id (sub-key).

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketGDPR : public SaveBucket<BucketGDPR> {
public:
    static constexpr const char* BUCKET_KEY = "GDPR";

    static constexpr const char* AGREED = "agreed_";
    static constexpr const char* TIME_AGREED = "time_agreed_";
    static constexpr std::array KEYS{AGREED, TIME_AGREED};
};

}  // namespace SVCore::SaveData
