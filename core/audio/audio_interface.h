/*
 * Holds shared ownership of the audio content and hands it to the audio manager through its
 * delegate interface. The setters only store, so the mixer must be set before the manager's
 * Initialise, which reads it there to build the channels. Snapshots and the sound list are fetched
 * again at each use, so a later change of those is picked up.
 */
#pragma once
// AudioInterface: the first scene's audio configuration (the mixer, its four
// snapshots and the sound list), the audio module's delegate.

#include <memory>

#include "core/audio/audio_manager.h"
#include "engine/component.h"

namespace SVAudio {

class AudioInterface : public Engine::Component, public AudioManager::IDelegate {
public:
    void SetAudioMixer(std::shared_ptr<Engine::AudioMixer> mixer) { m_audioMixer = std::move(mixer); }
    // All four parameters have the same type, so the compiler cannot catch swapped arguments; a
    // mix-up would make the manager apply the wrong mix.
    void SetSnapshots(std::shared_ptr<Engine::AudioMixerSnapshot> all, std::shared_ptr<Engine::AudioMixerSnapshot> none,
                      std::shared_ptr<Engine::AudioMixerSnapshot> music,
                      std::shared_ptr<Engine::AudioMixerSnapshot> sfx) {
        m_allSnapshot = std::move(all);
        m_noneSnapshot = std::move(none);
        m_musicSnapshot = std::move(music);
        m_sfxSnapshot = std::move(sfx);
    }
    void SetAudioSoundList(std::shared_ptr<const AudioSoundList> list) { m_audioSoundList = std::move(list); }

    // The getters return shared pointers by value, so a caller's object survives a later setter
    // call. Content not yet set is null.
    std::shared_ptr<Engine::AudioMixer> GetAudioMixer() const override { return m_audioMixer; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetAllSnapshot() const override { return m_allSnapshot; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetNoneSnapshot() const override { return m_noneSnapshot; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetMusicSnapshot() const override { return m_musicSnapshot; }
    std::shared_ptr<Engine::AudioMixerSnapshot> GetSFXSnapshot() const override { return m_sfxSnapshot; }
    std::shared_ptr<const AudioSoundList> GetAudioSoundList() const override { return m_audioSoundList; }

private:
    std::shared_ptr<Engine::AudioMixer> m_audioMixer;
    std::shared_ptr<Engine::AudioMixerSnapshot> m_allSnapshot;
    std::shared_ptr<Engine::AudioMixerSnapshot> m_noneSnapshot;
    std::shared_ptr<Engine::AudioMixerSnapshot> m_musicSnapshot;
    std::shared_ptr<Engine::AudioMixerSnapshot> m_sfxSnapshot;
    std::shared_ptr<const AudioSoundList> m_audioSoundList;
};

}  // namespace SVAudio
