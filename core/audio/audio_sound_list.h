/*
 * Plain data that groups the game's clip references by use; AudioManager passes it on as a shared
 * pointer to const, so readers can keep the list alive but not change it through that pointer.
 */
#pragma once
// The game's sounds, as the audio interface supplies them.

#include <vector>

#include "core/audio/audio_clip_reference.h"

namespace SVAudio {

// The vector fields start empty, so code that picks an entry must check the size first.
struct AudioSoundList {
    std::vector<AudioClipReference> GuardFall;
    std::vector<AudioClipReference> GuardHits;
    std::vector<AudioClipReference> StunGunHits;
    AudioClipReference Alarm;
    std::vector<AudioClipReference> SuspiciousGuard;
    AudioClipReference VaultDoor;
    AudioClipReference Win;
    AudioClipReference HeistComplete;
    AudioClipReference Rise;
    std::vector<AudioClipReference> Footsteps;
    AudioClipReference ButtonPositive;
    AudioClipReference ButtonNegative;
    AudioClipReference AutoButton;
    AudioClipReference UpgradeButton;
    AudioClipReference Talk;
    AudioClipReference NewRecord;
    AudioClipReference PrizeBoxCoins;
    AudioClipReference PrizeBoxTopReward;
    AudioClipReference PrizeBoxKeyUnlocked;
    AudioClipReference ProgressRewardTargetHit;
    AudioClipReference MusicMain;
    AudioClipReference MusicMenu;
};

}  // namespace SVAudio
