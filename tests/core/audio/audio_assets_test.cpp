// Packaged audio content: the boot scene's audio interface over the packaged
// mixer, snapshots and sound list, played through the audio module's channels
// with clip lengths from the asset data; damaged content is logged and leaves
// the references empty instead of stopping the scene.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/audio/audio_assets.h"
#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/facade/kestrun.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "platform/storage/file_system.h"
#include "tests/support/service_fixture.h"

namespace {

using SVAudio::AudioManager;
using SVCore::Kestrun;

// Runs the audio content through real scene loading, either from the packaged files or from small
// files that a test writes for itself.
class AudioAssetsTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Scenes name their components by text, such as "SVAudio.AudioInterface", so the types
        // have to be registered before a scene is loaded.
        SVCore::RegisterCoreComponentTypes();
    }
    void TearDown() override {
        // Takes back the root that WriteAssets may have set, so that the next test does not look
        // for content in this test's directory.
        Engine::Resources::SetRoot({});
        ServiceTest::TearDown();
    }

    // Answers a word in every case instead of failing on a null, so a comparison shows what was
    // found. The lower-case "none" means that no snapshot is active, which differs from the
    // snapshot called "None".
    static std::string SnapshotName() {
        auto* audioInterface = Engine::FindObjectOfType<SVAudio::AudioInterface>(true);
        if (!audioInterface || !audioInterface->GetAudioMixer()) return "no mixer";
        const auto* current = audioInterface->GetAudioMixer()->CurrentSnapshot();
        return current ? current->Name() : "none";
    }

    // Asset files under a root of this test's own.
    void WriteAssets(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string root = Dir().File("assets");
        for (const auto& [path, text] : files) {
            // Paths come without an extension, in the form in which scenes and sound lists refer
            // to assets. "Audio/Clips/Good" becomes root/Audio/Clips/Good.json.
            const std::string file = root + "/" + path + ".json";
            // The directory is the part before the last slash. A failed assertion leaves only this
            // helper, before the root is set, and the calling test goes on.
            ASSERT_TRUE(Platform::FileSystem::CreateDirectories(file.substr(0, file.rfind('/'))));
            ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(file, std::string_view(text)));
        }
        // Set last, when all the files are in place.
        Engine::Resources::SetRoot(root);
    }

    // Builds a scene of one object with one audio interface and passes the fields to it unchanged.
    // The result can be null, so callers assert it before use.
    static SVAudio::AudioInterface* LoadInterface(const nlohmann::json& fields) {
        Engine::SceneManager::LoadSceneFromJson(
            "Audio", {{"objects",
                       {{{"name", "Audio"}, {"components", {{{"type", "SVAudio.AudioInterface"}, {"fields", fields}}}}}}}});
        return Engine::FindObjectOfType<SVAudio::AudioInterface>(true);
    }
};

TEST_F(AudioAssetsTest, PackagedBootScenePlaysThroughTheGamesMixer) {
    // No root of its own here: the test reads the packaged content, so the channel count, clip
    // lengths and volumes below must change together with those files.
    Engine::SceneManager::LoadSceneNow("Boot");
    AudioManager* audio = SVCore::Bootstrap::Instance()->GetAudioManager();
    ASSERT_NE(audio, nullptr);
    // Master, music, effects and the game's ten channels, each routed to its group.
    ASSERT_EQ(audio->ChannelCount(), 13);
    EXPECT_EQ(audio->GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC)->OutputAudioMixerGroup()->Name(), "Music");
    // Channels are numbered from 0, so 12 is the last of the 13. Checking the far end also catches
    // a group added or lost in between.
    EXPECT_EQ(audio->GetAudioSourceForChannel(12)->OutputAudioMixerGroup()->Name(), "Electro");
    EXPECT_EQ(SnapshotName(), "All");

    auto sounds = Kestrun::Audio()->AudioSoundList();
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(sounds->ButtonPositive.audioClip, nullptr);
    EXPECT_DOUBLE_EQ(sounds->ButtonPositive.audioClip->Length(), 0.25);
    ASSERT_NE(sounds->MusicMenu.audioClip, nullptr);
    EXPECT_DOUBLE_EQ(sounds->MusicMenu.audioClip->Length(), 30.0);
    EXPECT_FLOAT_EQ(sounds->MusicMenu.volume, 0.6f);
    // Leaving an entry out is allowed: the reference exists but has no clip.
    EXPECT_EQ(sounds->Win.audioClip, nullptr) << "a sound the list leaves out plays nothing";

    // The finished callback comes after the clip's packaged length.
    int finished = 0;
    // After the clip come the start delay, whether to force the play over a busy channel, and
    // whether to loop. The callback counts its calls, so a second run would show as 2.
    Kestrun::Audio()->PlaySFX(sounds->ButtonPositive, 0, true, false, [&] { ++finished; });
    Engine::AudioSource* sfx = audio->GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    EXPECT_TRUE(sfx->IsPlaying());
    EXPECT_EQ(sfx->Clip()->Name(), "ButtonPositive");
    // The clip lasts 0.25 seconds: at 0.2 the callback must not have run yet, and at 0.2 + 0.1 =
    // 0.3 it must have run once.
    driver.RunFor(0.2);
    EXPECT_EQ(finished, 0);
    driver.RunFor(0.1);
    EXPECT_EQ(finished, 1);

    Kestrun::Audio()->PlayMusic(sounds->MusicMenu, 0, true, true);
    // The reference's 0.6 arrives unchanged, as the channel's own volume is still full.
    EXPECT_FLOAT_EQ(audio->GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC)->Volume(), 0.6f);
    // The switches go off one at a time, so the snapshot passes from "All" to "SFX" and then to
    // "None".
    Kestrun::Audio()->SetMusicEnabled(false);
    EXPECT_EQ(SnapshotName(), "SFX");
    Kestrun::Audio()->SetSFXEnabled(false);
    EXPECT_EQ(SnapshotName(), "None");
}

TEST_F(AudioAssetsTest, DamagedContentIsLoggedAndLeavesReferencesEmpty) {
    // Each entry is damaged in its own way beside an intact "Win", to show that one bad entry does
    // not spoil its neighbours. The mixer has a group called "Music" but no snapshot of that name,
    // so a lookup in the wrong list would show.
    WriteAssets({
        {"Audio/Mixer", R"({"groups": ["Master", "Music", "SFX"], "snapshots": ["All", "None"]})"},
        {"Audio/NoGroups", R"({"snapshots": ["All"]})"},
        {"Audio/Clips/Good", R"({"samples": 22050, "frequency": 44100})"},
        {"Audio/Clips/NoFrequency", R"({"samples": 22050})"},
        {"Audio/Sounds", R"({
            "Win": {"audioClip": "Audio/Clips/Good", "volume": 0.5},
            "Alarm": {"audioClip": "Audio/Clips/Good", "volume": "loud"},
            "Rise": {"audioClip": "Audio/Clips/NoFrequency"},
            "Talk": {"audioClip": "Audio/Clips/Missing"},
            "NewRecord": {"audioClip": null},
            "VaultDoor": "Audio/Clips/Good",
            "Footsteps": [{"audioClip": "Audio/Clips/Good"}, {"audioClip": 7}],
            "GuardHits": {"audioClip": "Audio/Clips/Good"}
        })"},
        {"Audio/NotAnObject", R"([1, 2])"},
    });
    // Has to exist before the scene is loaded, as the messages are written during loading.
    Engine::LogCapture log;
    SVAudio::AudioInterface* audioInterface = LoadInterface({{"audioMixer", "Audio/Mixer"},
                                                            {"allSnapshot", "All"},
                                                            {"noneSnapshot", "None"},
                                                            {"musicSnapshot", "Music"},
                                                            {"audioSoundList", "Audio/Sounds"}});
    ASSERT_NE(audioInterface, nullptr) << "damaged audio content does not stop the scene";
    ASSERT_NE(audioInterface->GetAudioMixer(), nullptr);
    EXPECT_EQ(audioInterface->GetAudioMixer()->FindMatchingGroups("").size(), 3u);
    EXPECT_NE(audioInterface->GetAllSnapshot(), nullptr);
    EXPECT_NE(audioInterface->GetNoneSnapshot(), nullptr);
    // A name that is not found empties only its own reference; the mixer and the two other
    // snapshots stay usable.
    EXPECT_EQ(audioInterface->GetMusicSnapshot(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "has no snapshot 'Music'"));
    EXPECT_EQ(audioInterface->GetSFXSnapshot(), nullptr) << "not configured";

    auto sounds = audioInterface->GetAudioSoundList();
    ASSERT_NE(sounds, nullptr);
    struct Case {
        const char* field;
        // Refers into the loaded list, so the list must stay alive while the rows are in use.
        const SVAudio::AudioClipReference& ref;
        bool hasClip;
        float volume;
        const char* logged;  // none: nothing logged for it
    };
    // Damage costs only the part it touches. "Alarm" keeps its clip and falls back to volume 1,
    // while "Rise" loses its clip because a length needs a frequency. A null clip is a valid way
    // to say none, but a bare path is refused even though it names a good clip.
    const Case cases[] = {
        {"Win", sounds->Win, true, 0.5f, nullptr},
        {"Alarm", sounds->Alarm, true, 1.0f, "Alarm: \"volume\" must be a number"},
        {"Rise", sounds->Rise, false, 1.0f, "Audio clip 'Audio/Clips/NoFrequency'"},
        {"Talk", sounds->Talk, false, 1.0f, "Audio/Clips/Missing"},
        {"NewRecord", sounds->NewRecord, false, 1.0f, nullptr},
        {"VaultDoor", sounds->VaultDoor, false, 1.0f, "VaultDoor: a clip reference must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Both sides are reduced to a yes or no, so a clip that should not be there fails as
        // surely as a missing one.
        EXPECT_EQ(c.ref.audioClip != nullptr, c.hasClip);
        EXPECT_FLOAT_EQ(c.ref.volume, c.volume);
        // A row without a text makes no check on the log.
        if (c.logged) {
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.logged));
        }
    }
    // One clip object however often the list names it.
    EXPECT_EQ(sounds->Win.audioClip, sounds->Alarm.audioClip);
    // A bad element keeps its place with an empty clip, so the positions of the others do not
    // shift. The size is asserted before the elements are indexed.
    ASSERT_EQ(sounds->Footsteps.size(), 2u);
    EXPECT_EQ(sounds->Footsteps[0].audioClip, sounds->Win.audioClip);
    EXPECT_EQ(sounds->Footsteps[1].audioClip, nullptr);
    // A single object where a list belongs is not taken as a list of one.
    EXPECT_TRUE(sounds->GuardHits.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "GuardHits: must be a list"));

    // Whole assets that cannot be read answer none.
    log.Clear();
    // A sound list whose root is an array and one that does not exist both give null, unlike a
    // list with bad entries, which is still returned.
    EXPECT_EQ(SVAudio::AudioAssets::LoadSoundList("Audio/NotAnObject"), nullptr);
    EXPECT_EQ(SVAudio::AudioAssets::LoadSoundList("Audio/Absent"), nullptr);
    EXPECT_EQ(SVAudio::AudioAssets::LoadMixer("Audio/NotAnObject"), nullptr);
    // A mixer without a group list is still made, with no groups; only content that is not an
    // object gives null.
    auto noGroups = SVAudio::AudioAssets::LoadMixer("Audio/NoGroups");
    ASSERT_NE(noGroups, nullptr);
    EXPECT_TRUE(noGroups->FindMatchingGroups("").empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "\"groups\" must be a list of names"));
}

TEST_F(AudioAssetsTest, WithoutAMixerTheModuleHasNoChannelsAndPlaysOneShots) {
    // Writes a good clip and a sound list but no mixer, so the missing mixer is the only thing
    // wrong.
    WriteAssets({{"Audio/Clips/Good", R"({"samples": 44100, "frequency": 44100})"},
                 {"Audio/Sounds", R"({"Win": {"audioClip": "Audio/Clips/Good"}})"}});
    Engine::LogCapture log;
    SVAudio::AudioInterface* audioInterface =
        LoadInterface({{"audioMixer", "Audio/MissingMixer"}, {"allSnapshot", "All"}, {"audioSoundList", "Audio/Sounds"}});
    ASSERT_NE(audioInterface, nullptr);
    EXPECT_EQ(audioInterface->GetAudioMixer(), nullptr);
    // Snapshots are looked up in the mixer, so without one the configured "All" stays empty as
    // well.
    EXPECT_EQ(audioInterface->GetAllSnapshot(), nullptr);
    EXPECT_GT(log.Count(Engine::LogLevel::Error), 0u);

    // A manager of the test's own, given the interface directly.
    AudioManager audio;
    audio.Initialise(audioInterface);
    EXPECT_EQ(audio.ChannelCount(), 0);
    // The effects channel does not exist here, so the play goes to a separate one-shot object,
    // which the test finds by its fixed name.
    audio.Play(audioInterface->GetAudioSoundList()->Win, AudioManager::CHANNEL_SFX);
    auto* oneShot = Engine::GameObject::Find(Engine::AudioSource::ONE_SHOT_OBJECT_NAME);
    ASSERT_NE(oneShot, nullptr);
    // The clip is named after the last part of its path.
    EXPECT_EQ(oneShot->GetComponent<Engine::AudioSource>()->Clip()->Name(), "Good");
}

}  // namespace
