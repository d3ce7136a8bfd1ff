/*
 * Drives one engine source. Play starts a clip together with a routine that waits out its length,
 * while Pause and Unpause act at once or through a fade routine that changes the source's volume
 * frame by frame. The base volume scales the next Play and is the target of a fade up. Init must
 * come first, since without a source the play calls do nothing.
 */
#include "core/audio/audio_channel.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"

namespace SVAudio {

namespace {
constexpr float TOLERANCE = 1e-4f;
}

void AudioChannel::Init(std::shared_ptr<Engine::AudioMixerGroup> mixerGroup) {
    m_audioMixerGroup = std::move(mixerGroup);
    // A repeated Init keeps the existing source and only routes it to the new group.
    if (!m_audioSource) m_audioSource = GetGameObject()->AddComponent<Engine::AudioSource>();
    m_audioSource->SetOutputAudioMixerGroup(m_audioMixerGroup);
}

void AudioChannel::Play(const AudioClipReference& clip, uint64_t delay, bool force, bool looping,
                        std::function<void()> callback, float pitch) {
    if (!clip.audioClip || !m_audioSource) return;
    // Without force the clip already playing wins, and the new request is dropped along with its
    // callback.
    if (m_audioSource->IsPlaying() && !force) return;
    m_audioSource->SetClip(clip.audioClip);
    m_audioSource->SetPitch(pitch);
    m_callback = std::move(callback);
    // A clip volume of 0.8 on a base volume of 0.5 plays at 0.4.
    m_audioSource->SetVolume(clip.volume * m_baseVolume);
    m_audioSource->SetLoop(looping);
    StartRoutine(WaitForEnd(clip.audioClip->Length(), ++m_play));
    m_audioSource->Play(delay);
}

Engine::Routine AudioChannel::WaitForEnd(double seconds, uint64_t play) {
    co_await Engine::WaitForSeconds(static_cast<float>(seconds));
    // A newer play owns the callback now; its own wait runs it.
    if (play != m_play || !m_callback) co_return;
    // Runs a copy, because the callback may call Play, which replaces m_callback while it is still
    // executing.
    auto callback = m_callback;
    callback();
}

void AudioChannel::PlayOneShot(const AudioClipReference& clip, float volume, float pitch) {
    if (!clip.audioClip || !m_audioSource) return;
    m_audioSource->PlayOneShot(clip.audioClip, clip.volume * volume);
    m_audioSource->SetPitch(pitch);
}

void AudioChannel::Stop() {
    if (m_audioSource) m_audioSource->Stop();
}

void AudioChannel::SetLooping(bool looping) {
    if (m_audioSource) m_audioSource->SetLoop(looping);
}

void AudioChannel::Pause(float time) {
    m_channelPaused = true;
    if (!m_audioSource) return;
    // A zero time must not reach FadePause, which divides by it.
    if (std::fabs(time) < TOLERANCE) {
        m_audioSource->Pause();
        return;
    }
    // Two fades at once would pull the volume towards different targets.
    StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(FadePause(0.0f, time));
}

void AudioChannel::Unpause(float time) {
    m_channelPaused = false;
    if (!m_audioSource) return;
    if (std::fabs(time) < TOLERANCE) {
        m_audioSource->UnPause();
        return;
    }
    StopRoutine(m_pauseFn);
    m_pauseFn = StartRoutine(FadePause(m_baseVolume, time));
}

Engine::Routine AudioChannel::FadePause(float target, float time) {
    // A source's volume stays within 0 to 1; so does the target it can reach.
    target = std::clamp(target, 0.0f, 1.0f);
    const float start = m_audioSource->Volume();
    // A fade to zero ends with the source paused, so a fade up has to resume it first.
    if (start <= 0.0f && target > 0.0f) m_audioSource->UnPause();
    // From 1 to 0 over 2 seconds the rate is 0.5 per second.
    const float rate = std::fabs(target - start) / time;
    while (true) {
        const float volume = m_audioSource->Volume();
        if (std::fabs(volume - target) < TOLERANCE) {
            m_audioSource->SetVolume(target);
            if (target <= 0.0f) m_audioSource->Pause();
            co_return;
        }
        const float step = rate * Engine::Time::DeltaTime();
        m_audioSource->SetVolume(volume < target ? std::min(volume + step, target) : std::max(volume - step, target));
        co_await Engine::NextFrame();
    }
}

}  // namespace SVAudio
