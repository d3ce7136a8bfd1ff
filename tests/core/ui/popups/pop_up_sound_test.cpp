// A pop-up's close plays the sound list's negative button clip on the
// sound-effects channel; without the audio module it closes silently.

#include <memory>

#include <gtest/gtest.h>

#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/audio/audio_mixer.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "tests/support/core_canvas.h"
#include "tests/support/service_fixture.h"

namespace {

using SVAudio::AudioManager;
using SVCore::Kestrun;

// Adds nothing to the base class, so the sound heard on Close() comes from PopUpBase itself.
class ClosingPopUp : public SVUserInterface::PopUpBase {};

class PopUpSoundTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_canvas = std::make_unique<TestSupport::CoreCanvas>();
    }
    void TearDown() override {
        // The manager goes before the canvas and the base fixture, the reverse of the order they
        // were set up in.
        m_audio.reset();
        m_canvas.reset();
        ServiceTest::TearDown();
    }

    ClosingPopUp* Show() {
        // The template is built in code, so the test needs no packaged prefab. A null result means
        // the pop-up could not be shown, which both tests check before they call Close().
        auto prefab = Engine::Prefab::FromBuilder(
            "PopUp", [](Engine::GameObject& root) { root.AddComponent<ClosingPopUp>(); });
        return SVUserInterface::PopUpBase::ShowPopup<ClosingPopUp>(prefab);
    }

    std::unique_ptr<TestSupport::CoreCanvas> m_canvas;
    std::unique_ptr<AudioManager> m_audio;
};

TEST_F(PopUpSoundTest, CloseSoundsTheNegativeButtonOnTheEffectsChannel) {
    auto mixer = Engine::AudioMixer::Create("Mixer", {"Master", "Music", "SFX"}, {"All", "None", "Music", "SFX"});
    auto* ui = Engine::GameObject::Create("AudioInterface")->AddComponent<SVAudio::AudioInterface>();
    ui->SetAudioMixer(mixer);
    auto list = std::make_shared<SVAudio::AudioSoundList>();
    // The 0.6 next to the clip is the volume that the effects source must report after the close.
    list->ButtonNegative = {std::make_shared<Engine::AudioClip>("negative", 22050, 44100), 0.6f};
    ui->SetAudioSoundList(list);
    m_audio = std::make_unique<AudioManager>();
    m_audio->Initialise(ui);
    // The facade receives a plain pointer while m_audio keeps ownership. Leaving this call out
    // gives the silent case tested below.
    Kestrun::InitialiseAudioKestrun(m_audio.get());

    ClosingPopUp* popup = Show();
    ASSERT_NE(popup, nullptr);
    popup->Close();
    Engine::AudioSource* sfx = m_audio->GetAudioSourceForChannel(AudioManager::CHANNEL_SFX);
    EXPECT_EQ(sfx->Clip(), list->ButtonNegative.audioClip);
    EXPECT_TRUE(sfx->IsPlaying());
    EXPECT_FLOAT_EQ(sfx->Volume(), 0.6f);
    EXPECT_FALSE(sfx->Loop());
    // The music source still has no clip, so the sound did not reach that channel as well.
    EXPECT_EQ(m_audio->GetAudioSourceForChannel(AudioManager::CHANNEL_MUSIC)->Clip(), nullptr);
    driver.Step();
}

TEST_F(PopUpSoundTest, WithoutTheAudioModuleTheCloseIsSilent) {
    // m_audio is still null here and no audio module was registered.
    ClosingPopUp* popup = Show();
    ASSERT_NE(popup, nullptr);
    popup->Close();
    driver.Step();
    EXPECT_EQ(SVUserInterface::PopUpBase::NumPopupsActive(), 0);
    // Finding no one-shot object shows that the close did not fall back to a temporary audio
    // source.
    EXPECT_EQ(Engine::GameObject::Find(Engine::AudioSource::ONE_SHOT_OBJECT_NAME), nullptr);
}

}  // namespace
