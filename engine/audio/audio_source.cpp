/*
 * Simulates playback with clocks alone. Play and PlayOneShot set up state that Update then
 * advances each frame: one-shots first, then the start delay and the main clip, and last the
 * removal of a temporary source's object. One-shots count down separately, so Stop and Pause do
 * not affect them.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace Engine {

void AudioSource::SetVolume(float volume) { m_volume = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play(uint64_t delaySamples) {
    if (!m_clip) return;
    m_playing = true;
    m_paused = false;
    m_time = 0.0;
    m_delayRemaining = static_cast<double>(delaySamples) / OUTPUT_SAMPLE_RATE;
    ++m_playCount;
}

void AudioSource::Stop() {
    m_playing = false;
    m_paused = false;
    m_time = 0.0;
    m_delayRemaining = 0.0;
}

void AudioSource::Pause() {
    // Only a playing source can be paused, so a paused one always has m_playing set.
    if (m_playing) m_paused = true;
}

void AudioSource::UnPause() { m_paused = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip) return;
    // Read before the braces below, which move the clip away first.
    const double length = clip->Length();
    m_oneShots.push_back({std::move(clip), volumeScale, length});
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
    if (!clip) return nullptr;
    GameObject* go = GameObject::Create(ONE_SHOT_OBJECT_NAME);
    go->GetTransform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->m_destroyWhenDone = true;
    source->Play();
    return source;
}

void AudioSource::Update() {
    const double dt = Engine::Time::UnscaledDeltaTime();
    // The absolute value makes a negative pitch run the clock forward too; at pitch 0 it stands
    // still.
    for (auto& shot : m_oneShots) shot.remaining -= dt * std::fabs(m_pitch);
    std::erase_if(m_oneShots, [](const OneShot& s) { return s.remaining <= 0.0; });
    if (m_playing && !m_paused && m_clip) {
        double step = dt;
        if (m_delayRemaining > 0.0) {
            // The delay ignores pitch, and what is left of the frame goes to the clip: 0.010 s of
            // delay in a 0.016 s frame leaves 0.006 s.
            const double used = std::min(step, m_delayRemaining);
            m_delayRemaining -= used;
            step -= used;
        }
        m_time += step * std::fabs(m_pitch);
        const double length = m_clip->Length();
        if (m_time >= length) {
            // The overshoot is kept, so 2.05 s into a 2 s loop becomes 0.05 s. A zero-length clip
            // stops instead, since fmod by zero gives NaN.
            if (m_loop && length > 0.0)
                m_time = std::fmod(m_time, length);
            else
                Stop();
        }
    }
    if (m_destroyWhenDone && !m_playing && m_oneShots.empty()) {
        m_destroyWhenDone = false;
        Destroy(GetGameObject());
    }
}

}  // namespace Engine
