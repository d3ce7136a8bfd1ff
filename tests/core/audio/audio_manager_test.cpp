// Audio: channels built from the mixer's groups, the two switches (saved on a
// real store and read by a new run) and their snapshots, advertisements, the
// play rules with their finished callbacks, fades and timed pauses on the
// frame driver, the fallback one-shot, and clips read from asset data.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/events/ad_events.h"
#include "core/facade/kestrun.h"
#include "core/save_data/buckets/bucket_audio.h"
#include "core/utils/coroutine_helper.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "tests/core/core_services_fixture.h"

namespace {

using SVAudio::AudioClipReference;
using SVAudio::AudioManager;
using SVCore::Kestrun;

// The order is part of the contract: a group's position is its channel number. Moving an entry
// would make CHANNEL_MUSIC and CHANNEL_SFX point at other groups.
const std::vector<std::string> GROUPS = {"Master", "Music", "SFX",   "GuardHit", "GuardReaction", "GuardFall", "Alarm",
                                         "Vault",  "Foot1", "Foot2", "Foot3",    "Foot4",         "Electro"};

// Owns the audio module and shares the mixer, so that a test can restart the module and look at
// the mixer's snapshot from outside.
class AudioTest : public CoreServicesTesting::CoreServicesTest {
protected:
    void SetUp() override {
        CoreServicesTest::SetUp();
        // Comes before any StartAudio, because the module takes the saved state of its two
        // switches from this store.
        StartSaveData();
    }
    void TearDown() override {
        // Destroyed before the base class clears up, so the module does not outlive the services
        // it was started with. Left to the member's destructor, it would go after them.
        m_audio.reset();
        CoreServicesTest::TearDown();
    }

    // The first scene's audio interface with the game's mixer.
    SVAudio::AudioInterface* MakeInterface() {
        // Kept in the fixture as well as in the interface, because Snapshot() reads the current
        // state from it.
        m_mixer = Engine::AudioMixer::Create("GameMixer", GROUPS, {"All", "None", "Music", "SFX"});
        auto* ui = Engine::GameObject::Create("AudioInterface")->AddComponent<SVAudio::AudioInterface>();
        ui->SetAudioMixer(m_mixer);
        ui->SetSnapshots(m_mixer->FindSnapshot("All"), m_mixer->FindSnapshot("None"), m_mixer->FindSnapshot("Music"),
                         m_mixer->FindSnapshot("SFX"));
        auto list = std::make_shared<SVAudio::AudioSoundList>();
        list->ButtonNegative = Clip("negative", 0.5, 0.8f);
        ui->SetAudioSoundList(list);
        return ui;
    }

    // The start-up's audio step, with or without the interface.
    AudioManager& StartAudio(bool withInterface = true) {
        // The assignment makes the new manager before it destroys an old one. A test that starts
        // audio twice resets m_audio first, so the two do not overlap.
        m_audio = std::make_unique<AudioManager>();
        if (withInterface)
            m_audio->Initialise(MakeInterface());
        else
            m_audio->Initialise(nullptr);
        // The facade gets a plain pointer and m_audio stays the owner. Every later
        // Kestrun::Audio() call in the tests reaches this manager.
        Kestrun::InitialiseAudioKestrun(m_audio.get());
        return *m_audio;
    }

    // Turns seconds into samples at 44100 per second, cut to a whole number: 0.5 seconds gives
    // 22050.
    static AudioClipReference Clip(const std::string& name, double seconds, float volume = 1.0f) {
        return {std::make_shared<Engine::AudioClip>(name, static_cast<uint64_t>(seconds * 44100), 44100), volume};
    }
    // Needs the mixer made by MakeInterface, so it must not be called after StartAudio(false). An
    // empty text means that no snapshot is active.
    std::string Snapshot() const { return m_mixer->CurrentSnapshot() ? m_mixer->CurrentSnapshot()->Name() : ""; }

    std::shared_ptr<Engine::AudioMixer> m_mixer;
    std::unique_ptr<AudioManager> m_audio;
};

TEST_F(AudioTest, OneChannelPerMixerGroupInTheMixersOrder) {
    AudioManager& audio = StartAudio();
    ASSERT_EQ(audio.ChannelCount(), 13);
    for (int i = 0; i < 13; ++i) {
        SVAudio::AudioChannel* channel = audio.GetChannel(i);
        ASSERT_NE(channel, nullptr);
        // The number in the name is the channel's index, so the music channel is called "Music
        // Channel (1)".
        EXPECT_EQ(channel->GetGameObject()->Name(), GROUPS[static_cast<size_t>(i)] + " Channel (" + std::to_string(i) + ")");
        EXPECT_TRUE(channel->GetGameObject()->IsPersistent());
        EXPECT_EQ(channel->GetAudioSource()->OutputAudioMixerGroup(), channel->GetAudioMixerGroup());
        EXPECT_EQ(channel->GetAudioMixerGroup()->Name(), GROUPS[static_cast<size_t>(i)]);
    }
    // The index just past the end and a negative one both answer null, which is what the calls by
    // channel number depend on.
    EXPECT_EQ(audio.GetChannel(13), nullptr);
    EXPECT_EQ(audio.GetChannel(-1), nullptr);
}

TEST_F(AudioTest, SwitchesPickTheSnapshotAndAdvertisementsSilenceIt) {
    struct Case {
        bool music, sfx;
        const char* snapshot;
    };
    // All four combinations, in an order that ends with both switches off; the last check of the
    // test depends on that.
    const Case cases[] = {{true, true, "All"}, {true, false, "Music"}, {false, true, "SFX"}, {false, false, "None"}};
    AudioManager& audio = StartAudio();
    EXPECT_EQ(Snapshot(), "All") << "both on when nothing is saved";
    for (const Case& c : cases) {
        Kestrun::Audio()->SetMusicEnabled(c.music);
        Kestrun::Audio()->SetSFXEnabled(c.sfx);
        EXPECT_EQ(Snapshot(), c.snapshot);
        // A switch takes effect at once, without a blend between the snapshots.
        EXPECT_FLOAT_EQ(m_mixer->LastTransitionTime(), 0.0f);
        // Shown, then closed; shown, then failed: back to the switches' snapshot.
        SVAds::AdEvents::SendAdStartedShowEvent();
        // An advertisement silences the game whatever the switches say, and leaves the switches
        // alone, so the snapshot can be worked out again from them afterwards.
        EXPECT_EQ(Snapshot(), "None");
        SVAds::AdEvents::SendAdShownEvent("interstitial");
        EXPECT_EQ(Snapshot(), c.snapshot);
        SVAds::AdEvents::SendAdStartedShowEvent();
        SVAds::AdEvents::SendAdFailedShowEvent();
        EXPECT_EQ(Snapshot(), c.snapshot);
    }
    EXPECT_FALSE(audio.MusicEnabled());
}

TEST_F(AudioTest, SwitchesPersistAcrossARestart) {
    StartAudio();
    Kestrun::Audio()->SetMusicEnabled(false);
    // The default differs from the expected answer: an unsaved switch would read as 1 here.
    EXPECT_EQ(m_saveData->GetInt(SVCore::SaveData::BucketAudio::MUSIC_ENABLED, "", 1), 0);
    // The default 7 is neither on nor off, so the answer 1 proves that a value was stored,
    // although only the music switch has been changed so far.
    EXPECT_EQ(m_saveData->GetInt(SVCore::SaveData::BucketAudio::SFX_ENABLED, "", 7), 1);
    // Setting the current value saves again.
    Kestrun::Audio()->SetSFXEnabled(true);
    WriteSaveData();

    // The old manager goes before the store it works on is replaced.
    m_audio.reset();
    Restart();
    AudioManager& audio = StartAudio();
    EXPECT_FALSE(audio.MusicEnabled());
    EXPECT_TRUE(audio.SFXEnabled());
    // The snapshot follows from the restored switches, with no switch call in the new run.
    EXPECT_EQ(Snapshot(), "SFX");
}

// With a null interface there are no channels, yet a play is still heard through an object that
// removes itself. Volume, callback and channel control do not apply to it.
TEST_F(AudioTest, WithoutAnInterfaceEveryPlayIsTheFallbackOneShot) {
    AudioManager& audio = StartAudio(false);
    EXPECT_EQ(audio.ChannelCount(), 0);
    bool called = false;
    Kestrun::Audio()->PlaySFX(Clip("hit", 0.5, 0.3f), 0, true, false, [&] { called = true; });
    Engine::GameObject* shot = Engine::GameObject::Find(Engine::AudioSource::ONE_SHOT_OBJECT_NAME);
    ASSERT_NE(shot, nullptr);
    auto* source = shot->GetComponent<Engine::AudioSource>();
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f) << "the clip reference's volume is not applied";
    EXPECT_EQ(shot->GetTransform()->Position(), Engine::Vector3(0.0f));
    // There is no channel to stop and no mixer to silence, so both calls leave the one-shot
    // playing.
    Kestrun::Audio()->Stop(0);
    SVAds::AdEvents::SendAdStartedShowEvent();
    // Twice the clip's half second, so a callback would have had time to run.
    driver.RunFor(1.0);
    EXPECT_FALSE(called);
    EXPECT_EQ(Engine::GameObject::Find(Engine::AudioSource::ONE_SHOT_OBJECT_NAME), nullptr) << "gone after its clip";
    // The switches work without an interface and are on when nothing is saved.
    EXPECT_TRUE(audio.MusicEnabled());
}

TEST_F(AudioTest, PlayHonoursForceAndTheChannelVolume) {
    AudioManager& audio = StartAudio();
    Engine::AudioSource* source = audio.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    // Set before the play, as the source's volume is the product of the two: 0.8 * 0.5 = 0.4.
    audio.GetChannel(AudioManager::CHANNEL_SFX)->SetVolume(0.5f);
    const AudioClipReference first = Clip("first", 2.0, 0.8f);
    const AudioClipReference second = Clip("second", 2.0);
    Kestrun::Audio()->PlaySFX(first, 0, true, true, {}, AudioManager::CHANNEL_SFX, 1.5f);
    EXPECT_EQ(source->Clip(), first.audioClip);
    EXPECT_FLOAT_EQ(source->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
    EXPECT_TRUE(source->Loop());
    // Lets the first clip move on, so that a time of 0 further down proves a restart.
    driver.RunFor(0.5);
    Kestrun::Audio()->PlaySFX(second, 0, false);
    EXPECT_EQ(source->Clip(), first.audioClip) << "not forced over a playing channel";
    // With the defaults a play is forced and does not loop: it replaces the running clip and
    // clears the loop left by the first.
    Kestrun::Audio()->PlaySFX(second);
    EXPECT_EQ(source->Clip(), second.audioClip);
    EXPECT_NEAR(source->Time(), 0.0, 1e-9) << "restarted";
    EXPECT_FALSE(source->Loop());
    // No clip: nothing changes.
    Kestrun::Audio()->PlaySFX(AudioClipReference{});
    EXPECT_EQ(source->Clip(), second.audioClip);
    // A start delay in output samples: 22,050 is half a second.
    Kestrun::Audio()->PlayMusic(first, 22050);
    Engine::AudioSource* music = audio.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    // The clip is assigned at once; only its sound waits for the delay.
    EXPECT_EQ(music->Clip(), first.audioClip);
    driver.RunFor(0.5);
    // The first half second is used up by the delay, so the position is still near 0. The next
    // half second is played and brings it to about 0.5, give or take a frame.
    EXPECT_LT(music->Time(), 0.02);
    driver.RunFor(0.5);
    EXPECT_NEAR(music->Time(), 0.5, 0.02);
}

// The callback hangs on a wait for the clip's length in game time, not on the source. Stopping the
// sound does not cancel it, but a newer play on the channel does.
TEST_F(AudioTest, FinishedCallbackRunsOnceAtTheLatestPlaysClipEnd) {
    StartAudio();
    int firstCalls = 0, secondCalls = 0;
    // Stopped half way: the callback still runs at the clip's end.
    Kestrun::Audio()->PlaySFX(Clip("two", 2.0), 0, true, false, [&] { ++firstCalls; });
    driver.RunFor(1.0);
    Kestrun::Audio()->Stop(AudioManager::CHANNEL_SFX);
    // Stopped at 1.0, then run to 1.9, just short of the clip's 2 seconds; the next 0.2 passes the
    // end at 2.1.
    driver.RunFor(0.9);
    EXPECT_EQ(firstCalls, 0);
    driver.RunFor(0.2);
    EXPECT_EQ(firstCalls, 1);
    driver.RunFor(3.0);
    EXPECT_EQ(firstCalls, 1) << "once only";

    // A newer play replaces the callback; the older wait then calls nothing.
    firstCalls = 0;
    Kestrun::Audio()->PlaySFX(Clip("two", 2.0), 0, true, false, [&] { ++firstCalls; });
    driver.RunFor(1.0);
    Kestrun::Audio()->PlaySFX(Clip("three", 3.0), 0, true, false, [&] { ++secondCalls; });
    // Now at 1.0 + 2.5 = 3.5. The older wait ended at 2.0 and called nothing; the newer play began
    // at 1.0 and is due at 4.0, which the next 0.6 passes.
    driver.RunFor(2.5);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 0);
    driver.RunFor(0.6);
    EXPECT_EQ(secondCalls, 1);

    // Game time stopped: the wait does not move.
    Kestrun::Audio()->PlaySFX(Clip("short", 0.2), 0, true, false, [&] { ++secondCalls; });
    Engine::Time::SetTimeScale(0.0f);
    driver.RunFor(1.0);
    EXPECT_EQ(secondCalls, 1);
    // Time has to run again for the wait to end: the clip needs 0.2 and gets 0.3. The steps below
    // depend on it too.
    Engine::Time::SetTimeScale(1.0f);
    driver.RunFor(0.3);
    EXPECT_EQ(secondCalls, 2);

    // Channel -1: the fallback one-shot, and the callback never runs.
    Kestrun::Audio()->PlaySFX(Clip("one", 0.2), 0, true, false, [&] { ++secondCalls; }, AudioManager::CHANNEL_ONESHOT);
    EXPECT_NE(Engine::GameObject::Find(Engine::AudioSource::ONE_SHOT_OBJECT_NAME), nullptr);
    // Well past the clip's 0.2 seconds, so the unchanged count means that the callback was dropped
    // and not merely late.
    driver.RunFor(1.0);
    EXPECT_EQ(secondCalls, 2);
}

TEST_F(AudioTest, OneShotsLayerAtTheirOwnVolume) {
    AudioManager& audio = StartAudio();
    Engine::AudioSource* source = audio.GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    // A low base volume makes a mistake visible: 0.5 * 0.5 = 0.25 is expected, and with the base
    // it would be 0.025.
    audio.GetChannel(AudioManager::CHANNEL_SFX)->SetVolume(0.1f);
    Kestrun::Audio()->PlayOneShotSFX(Clip("a", 0.5, 0.5f), 0.5f, AudioManager::CHANNEL_SFX, 1.2f);
    // One-shots share the source and so its pitch: this one, at the default, also ends the 1.2 of
    // the first.
    Kestrun::Audio()->PlayOneShotSFX(Clip("b", 1.0), 1.0f);
    ASSERT_EQ(source->OneShots().size(), 2u);
    EXPECT_FLOAT_EQ(source->OneShots()[0].volumeScale, 0.25f) << "the base volume is not applied";
    EXPECT_FLOAT_EQ(source->Pitch(), 1.0f) << "the latest one-shot's pitch";
    Kestrun::Audio()->PlayOneShotSFX(AudioClipReference{});
    EXPECT_EQ(source->OneShots().size(), 2u);
    // The first clip lasts 0.5 and is gone, while the second lasts 1.0 and remains.
    driver.RunFor(0.6);
    EXPECT_EQ(source->OneShots().size(), 1u);
}

TEST_F(AudioTest, VolumeFadesAndTimedPausesFollowGameTime) {
    AudioManager& audio = StartAudio();
    Engine::AudioSource* music = audio.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    Kestrun::Audio()->PlayMusic(Clip("loop", 10.0), 0, true, true);
    Kestrun::Audio()->SetChannelVolume(AudioManager::CHANNEL_MUSIC, 0.0f);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    Kestrun::Audio()->SetChannelVolume(AudioManager::CHANNEL_MUSIC, 1.0f);

    // The fade is even: from 1 to 0 in 2 seconds it stands at 0.5 after one.
    Kestrun::Audio()->SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 0.0f, 2.0f);
    driver.RunFor(1.0);
    EXPECT_NEAR(music->Volume(), 0.5f, 0.02f);
    Engine::Time::SetTimeScale(0.0f);
    driver.RunFor(1.0);
    EXPECT_NEAR(music->Volume(), 0.5f, 0.02f) << "still while game time is stopped";
    Engine::Time::SetTimeScale(1.0f);
    // The stopped second does not count, so the fade has now run 1.0 + 1.1 = 2.1 seconds and is
    // over.
    driver.RunFor(1.1);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);

    // Pause(0.5): silent and paused after half a second; Unpause(0.5) back to the base volume.
    music->SetVolume(1.0f);
    SVAudio::AudioChannel* channel = audio.GetChannel(AudioManager::CHANNEL_MUSIC);
    audio.PauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    // The channel counts as paused from the call on, although its source plays until the fade has
    // ended. Code that asks the channel and code that asks the source get different answers in
    // between.
    EXPECT_TRUE(channel->GetChannelPaused());
    driver.RunFor(0.25);
    EXPECT_NEAR(music->Volume(), 0.5f, 0.05f);
    EXPECT_TRUE(music->IsPlaying());
    // Now 0.6 seconds in, past the 0.5 of the fade, so the source itself is paused.
    driver.RunFor(0.35);
    EXPECT_FLOAT_EQ(music->Volume(), 0.0f);
    EXPECT_TRUE(music->IsPaused());
    audio.UnpauseChannel(AudioManager::CHANNEL_MUSIC, 0.5f);
    EXPECT_FALSE(channel->GetChannelPaused());
    // The order is reversed on the way back: the source resumes first and the volume climbs
    // afterwards, otherwise the fade in would not be heard.
    EXPECT_TRUE(music->IsPlaying());
    driver.RunFor(0.6);
    EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
    // At once.
    audio.PauseChannel(AudioManager::CHANNEL_MUSIC);
    EXPECT_TRUE(music->IsPaused());
    audio.UnpauseChannel(AudioManager::CHANNEL_MUSIC);
    EXPECT_TRUE(music->IsPlaying());
}

// Fades run as routines on a shared helper object, so they live only as long as that object does.
TEST_F(AudioTest, AFadeEndsWithItsRoutineHost) {
    AudioManager& audio = StartAudio();
    Engine::AudioSource* music = audio.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    audio.SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 0.0f, 2.0f);
    driver.RunFor(1.0);
    ASSERT_NEAR(music->Volume(), 0.5f, 0.02f);

    // The host destroyed mid-fade: the fade stops where it was.
    Engine::Destroy(SVCore::Utils::CoroutineHelper::Instance()->GetGameObject());
    // In all 2.5 seconds since a fade of 2 began: had it survived, the volume would be 0. The
    // tolerance is wider because the fade may still move a little around the moment of
    // destruction.
    driver.RunFor(1.5);
    const float stopped = music->Volume();
    EXPECT_NEAR(stopped, 0.5f, 0.07f);
    // A few more frames show that the volume is at rest and not just slow.
    driver.Step(3);
    EXPECT_FLOAT_EQ(music->Volume(), stopped);

    // The next fade runs on a new host.
    audio.SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 1.0f, 0.5f);
    driver.RunFor(0.6);
    EXPECT_FLOAT_EQ(music->Volume(), 1.0f);

    // Once the application quits no host is created again: the volume is set at once.
    Engine::Runtime::Instance().Quit();
    // Quit has to come first: before it, asking for the helper again makes a new one, as the fade
    // above has just shown.
    Engine::Destroy(SVCore::Utils::CoroutineHelper::Instance()->GetGameObject());
    // The destruction needs a frame to take effect before the helper can be seen as gone.
    driver.Step();
    ASSERT_EQ(SVCore::Utils::CoroutineHelper::Instance(), nullptr);
    audio.SetChannelVolumeInTime(AudioManager::CHANNEL_MUSIC, 0.25f, 1.0f);
    // Checked without a frame in between, to show that the value was set by the call itself. The
    // run afterwards shows that nothing moves it again.
    EXPECT_FLOAT_EQ(music->Volume(), 0.25f);
    driver.RunFor(1.1);
    EXPECT_FLOAT_EQ(music->Volume(), 0.25f);
}

TEST_F(AudioTest, ChannelNumbersOutOfRangeDoNothing) {
    AudioManager& audio = StartAudio();
    // A playing channel serves as the witness: a call that reached the wrong channel would stop it
    // or change its volume.
    Kestrun::Audio()->PlayMusic(Clip("loop", 10.0), 0, true, true);
    // Far below, just below, just past the last of the 13, and far above.
    for (int32_t channel : {-5, -1, 13, 99}) {
        Kestrun::Audio()->Stop(channel);
        // A time of zero and a real fade are both tried, as one could set the volume at once and
        // the other start a routine.
        Kestrun::Audio()->SetChannelVolumeInTime(channel, 0.0f, 0.0f);
        Kestrun::Audio()->SetChannelVolumeInTime(channel, 0.0f, 1.0f);
        audio.SetLooping(channel, false);
        audio.PauseChannel(channel);
        audio.UnpauseChannel(channel, 1.0f);
        EXPECT_EQ(audio.GetAudioSourceForChannel(channel), nullptr);
    }
    // Gives a fade started by mistake the time to show itself.
    driver.RunFor(1.0);
    Engine::AudioSource* music = audio.GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
}

// The facade object exists even without a module and answers with false and null. That differs
// from a module without an interface, whose switches read as on and whose plays still make a
// one-shot.
TEST_F(AudioTest, FacadeWithoutTheModuleAnswersFalse) {
    Kestrun::InitialiseAudioKestrun(nullptr);
    ASSERT_NE(Kestrun::Audio(), nullptr);
    EXPECT_FALSE(Kestrun::Audio()->MusicEnabled());
    EXPECT_EQ(Kestrun::Audio()->AudioSoundList(), nullptr);
    Kestrun::Audio()->PlaySFX(Clip("x", 0.1));
    EXPECT_EQ(Engine::GameObject::Find(Engine::AudioSource::ONE_SHOT_OBJECT_NAME), nullptr);
}

// A plain test without the fixture, as reading a clip's data needs no services.
TEST(AudioClipTest, LengthComesFromTheAssetData) {
    struct Case {
        const char* data;
        double length;  // negative: refused
    };
    // The length is samples divided by frequency: 88200 / 44100 = 2. Samples count per channel, so
    // 24000 / 48000 stays 0.5 with two channels. No samples is a valid clip of length 0, but a
    // frequency of 0 is refused, as it cannot divide.
    const Case cases[] = {
        {R"({"samples": 88200, "frequency": 44100})", 2.0},
        {R"({"samples": 24000, "frequency": 48000, "channels": 2})", 0.5},
        {R"({"samples": 0, "frequency": 44100})", 0.0},
        {R"({"samples": 100, "frequency": 0})", -1},
        {R"({"samples": -4, "frequency": 44100})", -1},
        {R"({"frequency": 44100})", -1},
        {R"([1, 2])", -1},
    };
    for (const Case& c : cases) {
        auto clip = Engine::AudioClip::FromAssetData("clip", nlohmann::json::parse(c.data));
        // Refusal is marked by a negative length because 0 is a valid one.
        if (c.length < 0) {
            EXPECT_EQ(clip, nullptr) << c.data;
        } else {
            ASSERT_NE(clip, nullptr) << c.data;
            EXPECT_DOUBLE_EQ(clip->Length(), c.length) << c.data;
        }
    }
}

}  // namespace
