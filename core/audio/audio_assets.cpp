/*
 * Turns JSON assets into engine audio objects. The three loaders share LoadJson for the
 * missing-asset check, then test the content themselves or leave that to the engine. The sound
 * list is filled from two tables that pair an asset name with a pointer to member, so the reading
 * loops need no code per field. A reader object lives for one list load and remembers the clips it
 * has resolved. Failures give a null pointer or an empty reference, so callers must test what they
 * receive.
 */
#include "core/audio/audio_assets.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace SVAudio {

namespace {

using json = nlohmann::json;

// Every field of the sound list with its name in the asset.
struct SingleField {
    const char* name;
    // Applied to a list instance with .*, so the table refers to no particular list and can be
    // constexpr.
    AudioClipReference AudioSoundList::* member;
};
struct ListField {
    const char* name;
    std::vector<AudioClipReference> AudioSoundList::* member;
};

// A single-clip field is read only if it has a row here; the name is both the key looked up and
// the label in error messages.
constexpr SingleField SINGLE_FIELDS[] = {
    {"Alarm", &AudioSoundList::Alarm},
    {"VaultDoor", &AudioSoundList::VaultDoor},
    {"Win", &AudioSoundList::Win},
    {"HeistComplete", &AudioSoundList::HeistComplete},
    {"Rise", &AudioSoundList::Rise},
    {"ButtonPositive", &AudioSoundList::ButtonPositive},
    {"ButtonNegative", &AudioSoundList::ButtonNegative},
    {"AutoButton", &AudioSoundList::AutoButton},
    {"UpgradeButton", &AudioSoundList::UpgradeButton},
    {"Talk", &AudioSoundList::Talk},
    {"NewRecord", &AudioSoundList::NewRecord},
    {"PrizeBoxCoins", &AudioSoundList::PrizeBoxCoins},
    {"PrizeBoxTopReward", &AudioSoundList::PrizeBoxTopReward},
    {"PrizeBoxKeyUnlocked", &AudioSoundList::PrizeBoxKeyUnlocked},
    {"ProgressRewardTargetHit", &AudioSoundList::ProgressRewardTargetHit},
    {"MusicMain", &AudioSoundList::MusicMain},
    {"MusicMenu", &AudioSoundList::MusicMenu},
};
// Fields holding several clips belong here, because the member's type decides which table can take
// it.
constexpr ListField LIST_FIELDS[] = {
    {"GuardFall", &AudioSoundList::GuardFall},
    {"GuardHits", &AudioSoundList::GuardHits},
    {"StunGunHits", &AudioSoundList::StunGunHits},
    {"SuspiciousGuard", &AudioSoundList::SuspiciousGuard},
    {"Footsteps", &AudioSoundList::Footsteps},
};

// An absent key or a wrong type gives an empty list, and the mixer is still created with it.
// Entries that are not strings are skipped: ["Master", 3, "SFX"] gives two names.
std::vector<std::string> TextList(const json& asset, const char* key, std::string_view path) {
    std::vector<std::string> out;
    const auto it = asset.find(key);
    if (it == asset.end() || !it->is_array()) {
        Engine::Log::Error("Audio mixer '" + std::string(path) + "': \"" + key + "\" must be a list of names");
        return out;
    }
    for (const json& name : *it)
        if (name.is_string()) out.push_back(name.get<std::string>());
    return out;
}

// The asset's JSON; none, with an error logged, when it is missing or malformed.
std::optional<json> LoadJson(std::string_view path, const char* what) {
    if (!Engine::Resources::Exists(path)) {
        Engine::Log::Error(std::string(what) + " '" + std::string(path) + "' is not among the packaged resources");
        return std::nullopt;
    }
    return Engine::Resources::LoadJson(path);
}

// Reads the clip references of one list. Its cache ends with the reader, so clips are shared
// within a load but not between two loads.
class SoundListReader {
public:
    explicit SoundListReader(std::string_view path) : m_path(path) {}

    // A problem costs as little as possible: an entry that is not an object gives the default
    // reference, while a bad volume keeps 1 and the clip is still read.
    AudioClipReference Reference(const json& entry, const char* field) {
        AudioClipReference ref;
        if (!entry.is_object()) {
            Fail(field, "a clip reference must be an object");
            return ref;
        }
        if (const auto volume = entry.find("volume"); volume != entry.end()) {
            if (volume->is_number())
                ref.volume = volume->get<float>();
            else
                Fail(field, "\"volume\" must be a number");
        }
        const auto clip = entry.find("audioClip");
        // Absent and null are valid, so no error is logged; the reference keeps the volume read
        // above.
        if (clip == entry.end() || clip->is_null()) return ref;
        if (!clip->is_string()) {
            Fail(field, "\"audioClip\" must be a resource path");
            return ref;
        }
        const std::string clipPath = clip->get<std::string>();
        auto cached = m_clips.find(clipPath);
        // A failed load is cached as null too, so a broken path named five times is tried and
        // logged once.
        if (cached == m_clips.end()) cached = m_clips.emplace(clipPath, AudioAssets::LoadClip(clipPath)).first;
        ref.audioClip = cached->second;
        return ref;
    }

private:
    void Fail(const char* field, const char* what) {
        Engine::Log::Error("Sound list '" + m_path + "', " + field + ": " + what);
    }

    std::string m_path;
    std::map<std::string, std::shared_ptr<Engine::AudioClip>> m_clips;
};

}  // namespace

std::shared_ptr<Engine::AudioMixer> AudioAssets::LoadMixer(std::string_view path) {
    auto asset = LoadJson(path, "Audio mixer");
    if (!asset) return nullptr;
    if (!asset->is_object()) {
        Engine::Log::Error("Audio mixer '" + std::string(path) + "' must be an object");
        return nullptr;
    }
    return Engine::AudioMixer::Create(Engine::Resources::AssetName(path), TextList(*asset, "groups", path),
                                      TextList(*asset, "snapshots", path));
}

std::shared_ptr<Engine::AudioClip> AudioAssets::LoadClip(std::string_view path) {
    auto asset = LoadJson(path, "Audio clip");
    if (!asset) return nullptr;
    auto clip = Engine::AudioClip::FromAssetData(Engine::Resources::AssetName(path), *asset);
    // The null clip is still returned after logging, and the reference that asked for it stays
    // empty.
    if (!clip) Engine::Log::Error("Audio clip '" + std::string(path) + "' needs a sample count and a positive frequency");
    return clip;
}

std::shared_ptr<const AudioSoundList> AudioAssets::LoadSoundList(std::string_view path) {
    auto asset = LoadJson(path, "Sound list");
    if (!asset) return nullptr;
    if (!asset->is_object()) {
        Engine::Log::Error("Sound list '" + std::string(path) + "' must be an object");
        return nullptr;
    }
    // Filled as a mutable object but returned as a pointer to const, so users sharing the list
    // cannot alter it through that pointer.
    auto list = std::make_shared<AudioSoundList>();
    SoundListReader reader(path);
    for (const SingleField& f : SINGLE_FIELDS)
        if (const auto it = asset->find(f.name); it != asset->end()) (*list).*f.member = reader.Reference(*it, f.name);
    for (const ListField& f : LIST_FIELDS) {
        const auto it = asset->find(f.name);
        if (it == asset->end()) continue;
        if (!it->is_array()) {
            Engine::Log::Error("Sound list '" + std::string(path) + "', " + f.name + ": must be a list");
            // A wrong type costs this field only; the remaining lists are still read.
            continue;
        }
        // An unreadable entry is still appended as an empty reference, so positions match the
        // asset.
        for (const json& entry : *it) ((*list).*f.member).push_back(reader.Reference(entry, f.name));
    }
    return list;
}

}  // namespace SVAudio
