#pragma once
// The shape of every concrete bucket: `Derived` names its storage key in
// BUCKET_KEY and lists each of its save keys once, name and text together,
// in registration order; SAVE_BUCKET_KEYS makes from that one list both the
// key constants (`Derived::MUSIC_ENABLED`, ...) and KEYS, every key in list
// order. This base answers GetBucketKey and registers the keys from KEYS.
//
//     class BucketAudio : public SaveBucket<BucketAudio> {
//     public:
//         static constexpr const char* BUCKET_KEY = "Audio";
//     #define BUCKET_AUDIO_KEYS(KEY) KEY(MUSIC_ENABLED, "MUSIC_ENABLED") KEY(SFX_ENABLED, "SFX_ENABLED")
//         SAVE_BUCKET_KEYS(BUCKET_AUDIO_KEYS)
//     #undef BUCKET_AUDIO_KEYS
//     };
//
// (a longer list puts one KEY(...) on each line.)
// The list macro is undefined right after its use, so it names nothing
// outside its bucket.

#include <array>
#include <string>
#include <string_view>

#include "core/save_data/buckets/bucket_base.h"

// One text constant per listed key, then KEYS holding them in list order.
#define SAVE_BUCKET_KEY_CONSTANT(name, text) static constexpr const char* name = text;
#define SAVE_BUCKET_KEY_ENTRY(name, text) name,
#define SAVE_BUCKET_KEYS(LIST) \
    LIST(SAVE_BUCKET_KEY_CONSTANT) \
    static constexpr std::array KEYS{LIST(SAVE_BUCKET_KEY_ENTRY)};

namespace SVCore::SaveData {

template <class Derived>
class SaveBucket : public BucketBase {
public:
    std::string GetBucketKey() const override { return Derived::BUCKET_KEY; }

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        static_assert(NoKeyTwice(), "a bucket lists one key text twice in KEYS");
        for (const char* key : Derived::KEYS) keyBucketDict.Add(key, *this);
    }

private:
    static constexpr bool NoKeyTwice() {
        const auto& keys = Derived::KEYS;
        for (std::size_t i = 0; i < keys.size(); ++i)
            for (std::size_t j = i + 1; j < keys.size(); ++j)
                if (std::string_view(keys[i]) == std::string_view(keys[j])) return false;
        return true;
    }
};

}  // namespace SVCore::SaveData
