#pragma once
// Packaged audio content read from data assets (Engine::Resources paths):
//
//   mixer       {"groups": ["Master", "Music", "SFX", ...], "snapshots": ["All", ...]}
//   clip        {"samples": n, "frequency": hz, "channels": c}  (its length follows)
//   sound list  {"Win": {"audioClip": "Audio/Clips/Win", "volume": 0.8},
//                "Footsteps": [{"audioClip": ...}, ...], ...}
//
// A sound-list field takes one reference or a list, as AudioSoundList has
// it; "audioClip" may be absent or null (a reference that plays nothing) and
// "volume" defaults to 1. Missing or malformed content is logged and answers
// none (a clip reference that cannot be read stays empty), so damaged audio
// content leaves the game silent rather than stopping the boot scene.

#include <memory>
#include <string_view>

#include "core/audio/audio_sound_list.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace SVAudio {

class AudioAssets {
public:
    static std::shared_ptr<Engine::AudioMixer> LoadMixer(std::string_view path);
    static std::shared_ptr<Engine::AudioClip> LoadClip(std::string_view path);
    // Every clip the list names is read once, however often it is named.
    static std::shared_ptr<const AudioSoundList> LoadSoundList(std::string_view path);
};

}  // namespace SVAudio
