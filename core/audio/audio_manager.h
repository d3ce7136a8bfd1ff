#pragma once
// AudioManager: music and sound effects through numbered channels, one per
// group of the game's mixer in the mixer's order; the player's two switches
// (saved in the "Audio" bucket, absent means on) pick the mixer snapshot, and
// every advertisement silences the mix while it is on screen. Channel numbers
// out of range do nothing in every operation but the plays, which take the
// fallback one-shot. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/audio/audio_channel.h"
#include "core/audio/audio_clip_reference.h"
#include "core/audio/audio_sound_list.h"
#include "core/facade/audio_channel_ids.h"
#include "core/handles/handle_target.h"
#include "core/handles/module_handle.h"
#include "core/utils/coroutine_helper.h"
#include "core/events/event.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace SVAudio {

class AudioManager : public SVCore::HandleTarget {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual std::shared_ptr<Engine::AudioMixer> GetAudioMixer() const = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetAllSnapshot() const = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetNoneSnapshot() const = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetMusicSnapshot() const = 0;
        virtual std::shared_ptr<Engine::AudioMixerSnapshot> GetSFXSnapshot() const = 0;
        virtual std::shared_ptr<const SVAudio::AudioSoundList> GetAudioSoundList() const = 0;
    };

    static constexpr int32_t CHANNEL_ONESHOT = AudioChannelIds::CHANNEL_ONESHOT;
    static constexpr int32_t CHANNEL_MASTER = AudioChannelIds::CHANNEL_MASTER;
    static constexpr int32_t CHANNEL_MUSIC = AudioChannelIds::CHANNEL_MUSIC;
    static constexpr int32_t CHANNEL_SFX = AudioChannelIds::CHANNEL_SFX;
    // Contexts of the interaction records sent when a switch is set.
    static constexpr const char* MUSIC_RECORD_CONTEXT = "Audio Music";
    static constexpr const char* SFX_RECORD_CONTEXT = "Audio SFX";

    AudioManager();
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Subscribes to the advertising events; with a delegate, builds the
    // channels, reads the saved switches and selects their snapshot.
    void Initialise(SVCore::ModuleHandle<IDelegate> del);

    bool MusicEnabled() const { return m_musicEnabled; }
    // Setting a switch (also to the value it had) applies it, saves both
    // switches and sends an interaction record ("Audio Music" or "Audio
    // SFX", TOGGLED, 1 for on, 0 for off).
    void SetMusicEnabled(bool value);
    bool SFXEnabled() const { return m_sfxEnabled; }
    void SetSFXEnabled(bool value);
    // The delegate's sound list; none without a delegate.
    std::shared_ptr<const SVAudio::AudioSoundList> GetAudioSoundList() const;

    void Play(const AudioClipReference& clipRef, int32_t channel = CHANNEL_MASTER, uint64_t delay = 0,
              bool force = true, bool looping = false, std::function<void()> callback = {}, float pitch = 1.0f);
    void PlayOneShot(const AudioClipReference& clip, int32_t channel = CHANNEL_ONESHOT, float volume = 1.0f,
                     float pitch = 1.0f);
    // The fallback one-shot: full volume at the world origin (the position is not used).
    void PlayClipAtPoint(const AudioClipReference& clip, const Engine::Vector3& position);
    void Stop(int32_t channel = CHANNEL_MASTER);
    void SetChannelVolumeInTime(int32_t channel, float volume, float time);
    // None for a channel number out of range.
    AudioChannel* GetChannel(int32_t channel = CHANNEL_MASTER) const;
    Engine::AudioSource* GetAudioSourceForChannel(int32_t channel) const;
    void SetLooping(int32_t channel, bool looping);
    void PauseChannel(int32_t channel = CHANNEL_MASTER, float time = 0.0f);
    void UnpauseChannel(int32_t channel = CHANNEL_MASTER, float time = 0.0f);
    int32_t ChannelCount() const { return static_cast<int32_t>(m_channels.size()); }

    void MuteForAds();
    void UpdateChannels();
    void SaveAudioSettings();

private:
    void PopulateChannels(Engine::AudioMixer& mixer);
    static void SendToggleRecord(const char* context, bool on);
    static Engine::Routine FadeVolume(Engine::Ref<Engine::AudioSource> source, float target, float time);

    SVCore::ModuleHandle<IDelegate> m_delegate;
    // Components on persistent objects of their own; none once the engine destroyed them.
    std::vector<Engine::Ref<AudioChannel>> m_channels;
    bool m_sfxEnabled = true;
    bool m_musicEnabled = true;
    std::vector<SVCore::Events::EventToken> m_adSubscriptions;
    // The shared routine host the fades run on; none once the engine destroyed
    // it, and then looked up (or created) again at the next fade.
    Engine::Ref<SVCore::Utils::CoroutineHelper> m_fadeHost;
};

}  // namespace SVAudio
