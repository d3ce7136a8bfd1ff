#pragma once
// A clip with the volume it plays at; every play operation takes one.

#include <memory>

#include "engine/audio/audio_clip.h"

namespace SVAudio {

struct AudioClipReference {
    // May be empty: such a reference plays nothing.
    std::shared_ptr<Engine::AudioClip> audioClip;
    float volume = 1.0f;
};

}  // namespace SVAudio
