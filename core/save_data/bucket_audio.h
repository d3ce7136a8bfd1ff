/*
 * Names the two audio switches; the bucket key is plain "Audio", and each value string equals the
 * name of its constant.
 */
#pragma once
// Music and sound switches.

#include <array>

#include "core/save_data/save_bucket.h"

namespace SVCore::SaveData {

class BucketAudio : public SaveBucket<BucketAudio> {
public:
    static constexpr const char* BUCKET_KEY = "Audio";

    static constexpr const char* MUSIC_ENABLED = "MUSIC_ENABLED";
    static constexpr const char* SFX_ENABLED = "SFX_ENABLED";
    static constexpr std::array KEYS{MUSIC_ENABLED, SFX_ENABLED};
};

}  // namespace SVCore::SaveData
