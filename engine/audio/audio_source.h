#pragma once
// A headless audio source: it keeps what a real one would play (clip,
// volume, pitch, loop flag, output group), a play clock advanced by the
// frame's unscaled time times the pitch, a start delay counted in output
// samples (44,100 per second), and the one-shots layered over it until each
// has run its length. Tests read all of it back.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer_group.h"
#include "engine/component.h"
#include "engine/math.h"

namespace Engine {

class AudioSource : public Component {
public:
    static constexpr int32_t OUTPUT_SAMPLE_RATE = 44100;
    static constexpr const char* ONE_SHOT_OBJECT_NAME = "One shot audio";

    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;
        double remaining = 0.0;
    };

    const std::shared_ptr<AudioClip>& Clip() const { return m_clip; }
    void SetClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
    float Volume() const { return m_volume; }
    void SetVolume(float volume);
    float Pitch() const { return m_pitch; }
    void SetPitch(float pitch) { m_pitch = pitch; }
    bool Loop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    const std::shared_ptr<AudioMixerGroup>& OutputAudioMixerGroup() const { return m_output; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) { m_output = std::move(group); }

    // Starts the clip from its beginning after `delaySamples` output samples;
    // nothing without a clip.
    void Play(uint64_t delaySamples = 0);
    void Stop();
    void Pause();
    void UnPause();
    // Plays the clip once over whatever the source plays; nothing without a clip.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // Playing (also while the start delay runs), paused, and the play clock in seconds.
    bool IsPlaying() const { return m_playing && !m_paused; }
    bool IsPaused() const { return m_paused; }
    double Time() const { return m_time; }
    double DelayRemaining() const { return m_delayRemaining; }
    int PlayCount() const { return m_playCount; }
    const std::vector<OneShot>& OneShots() const { return m_oneShots; }

    // Plays the clip once through a temporary source on an object of its own
    // at `position`, which goes away when the clip has run.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume = 1.0f);

protected:
    void Update() override;

private:
    std::shared_ptr<AudioClip> m_clip;
    std::shared_ptr<AudioMixerGroup> m_output;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_destroyWhenDone = false;
    double m_time = 0.0;
    double m_delayRemaining = 0.0;
    int m_playCount = 0;
    std::vector<OneShot> m_oneShots;
};

}  // namespace Engine
