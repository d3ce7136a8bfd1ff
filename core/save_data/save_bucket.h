#pragma once
// The shape of every concrete bucket: `Derived` names its storage key in
// BUCKET_KEY and lists its save-key constants once, in registration order, in
// KEYS; this base answers GetBucketKey and registers the keys from that list.
//
//     class BucketAudio : public SaveBucket<BucketAudio> {
//     public:
//         static constexpr const char* BUCKET_KEY = "Audio";
//         static constexpr const char* MUSIC_ENABLED = "MUSIC_ENABLED";
//         static constexpr std::array KEYS{MUSIC_ENABLED};
//     };

#include <array>
#include <string>
#include <string_view>

#include "core/save_data/bucket_base.h"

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
