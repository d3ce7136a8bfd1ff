// The facade's audio forwards and registration.

#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"

namespace SVCore {

// The first registration wins: once an access object exists, a later call changes nothing and its
// handle is dropped.
void Kestrun::InitialiseAudioKestrun(ModuleHandle<SVAudio::AudioManager> audioManager) {
    auto& k = Instance();
    if (!k.m_audioAccess) k.m_audioAccess = std::make_unique<AudioAccess>(std::move(audioManager));
}

// Null means either that the manager is gone or that it has no delegate, so callers must test the
// result.
std::shared_ptr<const SVAudio::AudioSoundList> Kestrun::AudioAccess::AudioSoundList() const {
    auto* audio = m_audioManager.Get();
    return audio ? audio->GetAudioSoundList() : nullptr;
}

// Play takes the channel before the delay, the reverse of the order here. Both are integers that
// convert silently, so a swap would still compile. Without a manager the callback is dropped, not
// called.
void Kestrun::AudioAccess::PlaySFX(const SVAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                                   std::function<void()> callback, int32_t channel, float pitch) {
    if (auto* audio = m_audioManager.Get()) audio->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Kestrun::AudioAccess::PlayMusic(const SVAudio::AudioClipReference& clipRef, uint64_t delay, bool force,
                                     bool looping, std::function<void()> callback, int32_t channel, float pitch) {
    PlaySFX(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}

void Kestrun::AudioAccess::PlayOneShotSFX(const SVAudio::AudioClipReference& clip, float volume, int32_t channel,
                                          float pitch) {
    // Channel goes before volume here; swapped, a volume of 0.5 would be cut to channel 0 without
    // an error.
    if (auto* audio = m_audioManager.Get()) audio->PlayOneShot(clip, channel, volume, pitch);
}

void Kestrun::AudioAccess::SetChannelVolume(int32_t channel, float volume) { SetChannelVolumeInTime(channel, volume, 0.0f); }

void Kestrun::AudioAccess::SetChannelVolumeInTime(int32_t channel, float volume, float time) {
    if (auto* audio = m_audioManager.Get()) audio->SetChannelVolumeInTime(channel, volume, time);
}

void Kestrun::AudioAccess::Stop(int32_t channel) {
    if (auto* audio = m_audioManager.Get()) audio->Stop(channel);
}

// False also stands for a missing manager, so it does not prove that the player turned effects
// off.
bool Kestrun::AudioAccess::SFXEnabled() const {
    auto* audio = m_audioManager.Get();
    return audio != nullptr && audio->SFXEnabled();
}

// Without a manager the new value is lost: nothing here keeps it for later.
void Kestrun::AudioAccess::SetSFXEnabled(bool value) {
    if (auto* audio = m_audioManager.Get()) audio->SetSFXEnabled(value);
}

bool Kestrun::AudioAccess::MusicEnabled() const {
    auto* audio = m_audioManager.Get();
    return audio != nullptr && audio->MusicEnabled();
}

void Kestrun::AudioAccess::SetMusicEnabled(bool value) {
    if (auto* audio = m_audioManager.Get()) audio->SetMusicEnabled(value);
}

}  // namespace SVCore
