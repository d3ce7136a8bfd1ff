#pragma once
// AudioChannel: one numbered channel of the audio module, a component on a
// persistent object of its own with one engine source routed to one mixer
// group. A play's finished callback runs once, at the end of that play's
// clip (in scaled game time); a newer Play replaces the callback, and the
// older play's wait then calls nothing; a Stop leaves the pending callback to
// run at the clip's end. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/audio/audio_clip_reference.h"
#include "core/utils/base_behaviour.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/audio/audio_source.h"
#include "engine/routine.h"

namespace SVAudio {

class AudioChannel : public SVCore::Utils::BaseBehaviour {
public:
    void Init(std::shared_ptr<Engine::AudioMixerGroup> mixerGroup);

    void Play(const AudioClipReference& clip, uint64_t delay = 0, bool force = true, bool looping = false,
              std::function<void()> callback = {}, float pitch = 1.0f);
    void PlayOneShot(const AudioClipReference& clip, float volume = 1.0f, float pitch = 1.0f);
    void Stop();
    void Pause(float time = 0.0f);
    void Unpause(float time = 0.0f);
    void SetLooping(bool looping);
    // The base volume only; the playing source is not touched.
    void SetVolume(float volume = 1.0f) { m_baseVolume = volume; }
    float GetVolume() const { return m_baseVolume; }
    bool GetChannelPaused() const { return m_channelPaused; }
    Engine::AudioSource* GetAudioSource() const { return m_audioSource; }
    const std::shared_ptr<Engine::AudioMixerGroup>& GetAudioMixerGroup() const { return m_audioMixerGroup; }

private:
    Engine::Routine WaitForEnd(double seconds, uint64_t play);
    Engine::Routine FadePause(float target, float time);

    float m_baseVolume = 1.0f;
    // A component on this channel's own object: it lives exactly as long as the channel.
    Engine::AudioSource* m_audioSource = nullptr;
    std::function<void()> m_callback;
    // Counts plays, so that only the latest play's wait runs the callback.
    uint64_t m_play = 0;
    std::shared_ptr<Engine::AudioMixerGroup> m_audioMixerGroup;
    bool m_channelPaused = false;
    Engine::RoutineHandle m_pauseFn;
};

}  // namespace SVAudio
