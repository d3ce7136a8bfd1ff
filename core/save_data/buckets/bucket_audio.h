/*
 * Names the audio bucket, stored as plain "Audio", and lists its two switches in a macro that is
 * undefined after expansion.
 */
#pragma once
// Music and sound switches.

#include "core/save_data/buckets/save_bucket.h"

namespace SVCore::SaveData {

class BucketAudio : public SaveBucket<BucketAudio> {
public:
    static constexpr const char* BUCKET_KEY = "Audio";

#define BUCKET_AUDIO_KEYS(KEY)          \
    KEY(MUSIC_ENABLED, "MUSIC_ENABLED") \
    KEY(SFX_ENABLED, "SFX_ENABLED")
    SAVE_BUCKET_KEYS(BUCKET_AUDIO_KEYS)
#undef BUCKET_AUDIO_KEYS
};

}  // namespace SVCore::SaveData
