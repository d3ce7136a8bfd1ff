/*
 * Routes play, stop, pause and volume requests to numbered channels, one per mixer group, and
 * turns the music and effects switches into one of four mixer snapshots. Initialise takes the
 * delegate, subscribes to the advertising events, builds the channels and reads the saved switches
 * before applying them. A later switch change applies the snapshot, saves both switches and sends
 * a record, in that order. A starting ad mutes everything through the none snapshot, and a shown
 * or failed ad applies the switches again.
 */
#include "core/audio/audio_manager.h"

#include <algorithm>
#include <string>

#include "core/analytics/player_interaction_schema.h"
#include "core/events/ad_events.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_audio.h"
#include "core/utils/coroutine_helper.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/time.h"

namespace SVAudio {

using SVCore::Kestrun;
using SVCore::SaveData::BucketAudio;

AudioManager::AudioManager() = default;

AudioManager::~AudioManager() {
    // The advertising events outlive the manager: leave no handler behind.
    if (m_adSubscriptions.size() == 3) {
        // The indexes follow the order of subscription in Initialise: started, shown, failed.
        SVAds::AdEvents::AdStartedShow.Unsubscribe(m_adSubscriptions[0]);
        SVAds::AdEvents::AdShown.Unsubscribe(m_adSubscriptions[1]);
        SVAds::AdEvents::AdFailedShow.Unsubscribe(m_adSubscriptions[2]);
    }
}

void AudioManager::Initialise(SVCore::ModuleHandle<IDelegate> del) {
    m_delegate = std::move(del);
    // A second Initialise may replace the delegate but must not subscribe again, or each event
    // would run its handler twice.
    if (m_adSubscriptions.empty()) {
        m_adSubscriptions.push_back(SVAds::AdEvents::AdStartedShow.Subscribe([this] { MuteForAds(); }));
        m_adSubscriptions.push_back(SVAds::AdEvents::AdShown.Subscribe([this](const std::string&) { UpdateChannels(); }));
        m_adSubscriptions.push_back(SVAds::AdEvents::AdFailedShow.Subscribe([this] { UpdateChannels(); }));
    }
    IDelegate* delegate = m_delegate.Get();
    // The subscriptions stay in place without a delegate; their handlers test for one themselves.
    if (!delegate) return;
    if (auto mixer = delegate->GetAudioMixer()) PopulateChannels(*mixer);
    auto* core = Kestrun::Core();
    // Only 1 counts as on, and without a core both switches are on.
    m_musicEnabled = core ? core->GetInt(BucketAudio::MUSIC_ENABLED, 1) == 1 : true;
    m_sfxEnabled = core ? core->GetInt(BucketAudio::SFX_ENABLED, 1) == 1 : true;
    UpdateChannels();
}

// A channel's number is its group's index in the mixer's answer, so the numbers callers pass
// depend on that order.
void AudioManager::PopulateChannels(Engine::AudioMixer& mixer) {
    const auto groups = mixer.FindMatchingGroups("");
    for (size_t i = 0; i < groups.size(); ++i) {
        // A group "SFX" at index 2 gives "SFX Channel (2)".
        Engine::GameObject* go = Engine::GameObject::Create(groups[i]->Name() + " Channel (" + std::to_string(i) + ")");
        // m_channels refers to these objects across scene changes, so a scene load must not
        // destroy them.
        Engine::DontDestroyOnLoad(go);
        auto* channel = go->AddComponent<AudioChannel>();
        channel->Init(groups[i]);
        m_channels.emplace_back(channel);
    }
}

// The value is not compared with the current one, so setting the same value again still saves and
// sends a record.
void AudioManager::SetMusicEnabled(bool value) {
    m_musicEnabled = value;
    UpdateChannels();
    SaveAudioSettings();
    SendToggleRecord(MUSIC_RECORD_CONTEXT, value);
}

void AudioManager::SetSFXEnabled(bool value) {
    m_sfxEnabled = value;
    UpdateChannels();
    SaveAudioSettings();
    SendToggleRecord(SFX_RECORD_CONTEXT, value);
}

void AudioManager::SendToggleRecord(const char* context, bool on) {
    using SVAnalytics::PlayerInteractionSchema;
    if (auto* analytics = Kestrun::Analytics())
        analytics->AddEvent(PlayerInteractionSchema(context, PlayerInteractionSchema::InteractionAction::TOGGLED, on ? 1 : 0));
}

void AudioManager::SaveAudioSettings() {
    auto* core = Kestrun::Core();
    // Without a core or its save-data manager the new choice lasts only as long as this object.
    if (!core || !core->GetSaveDataManager()) return;
    // Both are written whichever one changed, so the stored pair follows the members.
    core->SetBool(BucketAudio::MUSIC_ENABLED, m_musicEnabled);
    core->SetBool(BucketAudio::SFX_ENABLED, m_sfxEnabled);
}

std::shared_ptr<const AudioSoundList> AudioManager::GetAudioSoundList() const {
    IDelegate* delegate = m_delegate.Get();
    return delegate ? delegate->GetAudioSoundList() : nullptr;
}

// Leaves both switches untouched, so that UpdateChannels can restore the player's choice from them
// after the ad.
void AudioManager::MuteForAds() {
    IDelegate* delegate = m_delegate.Get();
    if (!delegate) return;
    if (auto snapshot = delegate->GetNoneSnapshot()) snapshot->TransitionTo(0.0f);
}

// Works from the members alone, so it serves a switch change, start-up and the end of an ad alike.
// Music on with effects off picks the music snapshot; a null snapshot leaves the current mix as it
// is.
void AudioManager::UpdateChannels() {
    IDelegate* delegate = m_delegate.Get();
    if (!delegate) return;
    std::shared_ptr<Engine::AudioMixerSnapshot> snapshot;
    if (m_musicEnabled && m_sfxEnabled)
        snapshot = delegate->GetAllSnapshot();
    else if (m_musicEnabled)
        snapshot = delegate->GetMusicSnapshot();
    else if (m_sfxEnabled)
        snapshot = delegate->GetSFXSnapshot();
    else
        snapshot = delegate->GetNoneSnapshot();
    if (snapshot) snapshot->TransitionTo(0.0f);
}

// Null means either a number out of range or a channel that no longer exists. Play and PlayOneShot
// repeat the range test to tell the two apart.
AudioChannel* AudioManager::GetChannel(int32_t channel) const {
    if (channel < 0 || channel >= ChannelCount()) return nullptr;
    return m_channels[static_cast<size_t>(channel)].Get();
}

Engine::AudioSource* AudioManager::GetAudioSourceForChannel(int32_t channel) const {
    AudioChannel* c = GetChannel(channel);
    return c ? c->GetAudioSource() : nullptr;
}

// A number out of range, such as -1, plays the clip outside the channels, where delay, looping,
// callback and pitch have no effect. A number in range whose channel is gone plays nothing.
void AudioManager::Play(const AudioClipReference& clipRef, int32_t channel, uint64_t delay, bool force, bool looping,
                        std::function<void()> callback, float pitch) {
    if (AudioChannel* c = GetChannel(channel))
        c->Play(clipRef, delay, force, looping, std::move(callback), pitch);
    else if (channel < 0 || channel >= ChannelCount())
        PlayClipAtPoint(clipRef, Engine::Vector3(0.0f));
}

void AudioManager::PlayOneShot(const AudioClipReference& clip, int32_t channel, float volume, float pitch) {
    if (AudioChannel* c = GetChannel(channel))
        c->PlayOneShot(clip, volume, pitch);
    else if (channel < 0 || channel >= ChannelCount())
        PlayClipAtPoint(clip, Engine::Vector3(0.0f));
}

void AudioManager::PlayClipAtPoint(const AudioClipReference& clip, const Engine::Vector3& position) {
    (void)position;
    if (!clip.audioClip) return;
    Engine::AudioSource::PlayClipAtPoint(clip.audioClip, Engine::Vector3(0.0f), 1.0f);
}

void AudioManager::Stop(int32_t channel) {
    if (AudioChannel* c = GetChannel(channel)) c->Stop();
}

void AudioManager::SetLooping(int32_t channel, bool looping) {
    if (AudioChannel* c = GetChannel(channel)) c->SetLooping(looping);
}

void AudioManager::PauseChannel(int32_t channel, float time) {
    if (AudioChannel* c = GetChannel(channel)) c->Pause(time);
}

void AudioManager::UnpauseChannel(int32_t channel, float time) {
    if (AudioChannel* c = GetChannel(channel)) c->Unpause(time);
}

// Changes the source, not the channel's base volume, so the next Play sets the volume from the
// base again.
void AudioManager::SetChannelVolumeInTime(int32_t channel, float volume, float time) {
    Engine::AudioSource* source = GetAudioSourceForChannel(channel);
    if (!source) return;
    if (time <= 0.0f) {
        source->SetVolume(volume);
        return;
    }
    // The shared host may be gone (destroyed, or not created again once the
    // application quits): without one the volume is set at once.
    if (!m_fadeHost) m_fadeHost = SVCore::Utils::CoroutineHelper::Instance();
    SVCore::Utils::CoroutineHelper* host = m_fadeHost.Get();
    if (!host) {
        source->SetVolume(volume);
        return;
    }
    // The fade outlives this call, so it gets a Ref that can report a destroyed source instead of
    // a raw pointer.
    host->Run(FadeVolume(Engine::Ref<Engine::AudioSource>(source), volume, time));
}

Engine::Routine AudioManager::FadeVolume(Engine::Ref<Engine::AudioSource> source, float target, float time) {
    Engine::AudioSource* s = source.Get();
    if (!s) co_return;
    const float start = s->Volume();
    float timer = 0.0f;
    while (timer < time) {
        timer += Engine::Time::DeltaTime();
        // Looked up again after every suspension, since the source may have been destroyed between
        // frames; the fade then simply ends.
        s = source.Get();
        if (!s) co_return;
        // From 1 to 0.2 over 2 seconds, a timer of 0.5 gives 1 - 0.8 * 0.25 = 0.8. The cap at 1
        // keeps a long last frame from overshooting.
        s->SetVolume(start + (target - start) * std::min(timer / time, 1.0f));
        co_await Engine::NextFrame();
    }
    // Lands on the exact target whatever rounding the interpolation left.
    if ((s = source.Get())) s->SetVolume(target);
}

}  // namespace SVAudio
