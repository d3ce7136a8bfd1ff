#pragma once
// AudioChannelIds: the channel numbers of the audio module, one per group of
// the game's mixer in the mixer's order, and the fallback one-shot. Kept apart
// from AudioManager so the facade can name them without the manager.

#include <cstdint>

namespace SVAudio {

struct AudioChannelIds {
    static constexpr int32_t CHANNEL_ONESHOT = -1;
    static constexpr int32_t CHANNEL_MASTER = 0;
    static constexpr int32_t CHANNEL_MUSIC = 1;
    static constexpr int32_t CHANNEL_SFX = 2;
};

}  // namespace SVAudio
