// The settings pop-up from its packaged template: the switches show and flip
// the audio and haptics modules' saved state (a real store, across a new run),
// each press reports to analytics and sounds; the support mail, the privacy
// policy and the publisher's page leave through the link opener stand-in,
// which opens only what it allows.

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/audio_interface.h"
#include "core/core_component_types.h"
#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"
#include "core/facade/module_interfaces.h"
#include "core/haptics/haptics_manager.h"
#include "core/localisation/text_manager.h"
#include "core/save_data/buckets/bucket_audio.h"
#include "core/save_data/buckets/bucket_haptic.h"
#include "core/save_data/save_data_manager.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/popups/pop_up_info.h"
#include "core/ui/popups/pop_up_settings.h"
#include "core/ui/widgets/publish_button.h"
#include "core/ui/widgets/settings_button.h"
#include "core/ui/widgets/settings_links.h"
#include "core/ui/ui_animator.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "platform/device/device_info.h"
#include "platform/net/link_opener.h"
#include "platform/net/reachability.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using SVAudio::AudioManager;
using SVCore::Kestrun;
using SVCore::UI::PopUpSettings;
using SVCore::UI::PublishButton;
using SVCore::UI::SettingsLinks;
using SVUserInterface::PopUpBase;
using SVUserInterface::UIAnimator;

// Runs the settings pop-up against working save data, audio, haptics, text and UI modules, with
// recording doubles for analytics and a fake server identity. StartModules builds and registers
// the modules, Open brings up the pop-up through a settings button, and the tests press its parts
// and compare module state, animator state, sounds and reports. NextRun saves, drops the modules
// and builds them again, which shows what really reached the store. The doubles are plain members
// and keep their recordings across such a restart.
class PopUpSettingsTest : public TestSupport::ServiceTest {
protected:
    PopUpSettingsTest() {
        m_server.playerId = "player-42";
        m_server.installId = "install";
    }

    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::RegisterCoreComponentTypes();  // the packaged template's types
        // Must come before StartModules, because haptics support is worked out as that module
        // starts. With 4096 the vibration row is shown.
        Platform::DeviceInfo::SetSystemMemoryMegabytes(4096);
        // The source hands out m_links as it is at the time of the call, so a test can change a
        // link while the pop-up is open.
        SettingsLinks::SetSource([this] { return m_links; });
        StartModules();
    }
    void TearDown() override {
        StopModules();
        ServiceTest::TearDown();
    }

    // The modules the pop-up reaches, as the start-up sequence makes them.
    void StartModules() {
        // Comes first so that a derived fixture can point the resource root elsewhere before the
        // text manager loads its language file.
        UseResources();
        Engine::GameObject* canvasObject = Engine::GameObject::Create("CoreCanvas");
        auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
        auto* coreUIInterface = canvasObject->AddComponent<SVCore::UI::CoreUIInterface>();
        coreUIInterface->SetCanvas(canvas);
        // A bare information pop-up built by code; the offline mail test counts its instances.
        coreUIInterface->SetInfoPopUp(Engine::Prefab::FromBuilder(
            "PopUpInfo", [](Engine::GameObject& root) { root.AddComponent<SVCore::UI::PopUpInfo>(); }));
        m_coreUI = std::make_unique<SVCore::UI::CoreUI>();
        m_coreUI->Initialise(coreUIInterface);
        // The save data is ready and registered before audio and haptics start, since a new run
        // has to find their saved switches there.
        m_saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_saveData->Initialise(nullptr);
        Kestrun::InitialiseCoreKestrun(m_saveData.get(), nullptr, {}, m_coreUI.get());
        Kestrun::InitialiseAnalyticsKestrun(&m_analytics, &m_records);
        Kestrun::InitialiseServerKestrun(&m_server);
        m_text = std::make_unique<SVLocalisation::Localisation::TextManager>();
        m_text->Initialise();
        Kestrun::InitialiseLocalisationKestrun(m_text.get());

        // The snapshots are named after what stays audible: with effects off and music on, the
        // sound switch test expects "Music" to be current.
        m_mixer = Engine::AudioMixer::Create("Mixer", {"Master", "Music", "SFX"}, {"All", "None", "Music", "SFX"});
        auto* audioInterface = Engine::GameObject::Create("AudioInterface")->AddComponent<SVAudio::AudioInterface>();
        audioInterface->SetAudioMixer(m_mixer);
        audioInterface->SetSnapshots(m_mixer->FindSnapshot("All"), m_mixer->FindSnapshot("None"),
                                     m_mixer->FindSnapshot("Music"), m_mixer->FindSnapshot("SFX"));
        m_sounds = std::make_shared<SVAudio::AudioSoundList>();
        // The clip names are what LastButtonSound returns, so the tests tell the two button sounds
        // apart by "positive" and "negative".
        m_sounds->ButtonPositive = {std::make_shared<Engine::AudioClip>("positive", 4410, 44100), 1.0f};
        m_sounds->ButtonNegative = {std::make_shared<Engine::AudioClip>("negative", 4410, 44100), 1.0f};
        audioInterface->SetAudioSoundList(m_sounds);
        m_audio = std::make_unique<AudioManager>();
        m_audio->Initialise(audioInterface);
        Kestrun::InitialiseAudioKestrun(m_audio.get());

        // Unlike the other modules this one is a component owned by its game object, so
        // StopModules has no pointer to reset for it.
        auto* haptics = Engine::GameObject::Create("Haptics")->AddComponent<SVHaptics::Haptics::HapticsManager>();
        haptics->Initialise();
        Kestrun::InitialiseHapticsKestrun(haptics);
    }
    // Where the run reads its packaged resources: the build's assets.
    virtual void UseResources() {}
    void StopModules() {
        // The reverse of the order in StartModules, so audio and text go before the save data they
        // were started with. Resetting an empty pointer does nothing, so a second call is
        // harmless.
        m_audio.reset();
        m_text.reset();
        m_saveData.reset();
        m_coreUI.reset();
    }
    // The next run on this device: what was saved is read back.
    void NextRun() {
        // Saving has to come before StopModules, which destroys the save data manager. A failed
        // assertion leaves this helper but not the calling test, which goes on to its next
        // statement.
        ASSERT_TRUE(m_saveData->Save());
        StopModules();
        ServiceTest::Restart();
        // SetUp does not run again for a new run, so the source is set here too. The memory size
        // is not, so a value a test chose before calling NextRun is the one the haptics module
        // starts with.
        SettingsLinks::SetSource([this] { return m_links; });
        StartModules();
    }

    // The settings button of a screen, pressed: the packaged pop-up, started.
    PopUpSettings* Open() {
        auto* button = Engine::GameObject::Create("SettingsButton")->AddComponent<Engine::Button>();
        button->GetGameObject()->AddComponent<SVCore::UI::SettingsButton>();
        EXPECT_TRUE(button->Press());
        const auto shown = Engine::FindObjectsOfType<PopUpSettings>();
        // Expects a single settings pop-up in the scene, so a test that opens several in one run
        // has to call CloseAll in between.
        EXPECT_EQ(shown.size(), 1u);
        // One frame lets the new pop-up start, after which the switches show their state.
        driver.Step();
        return shown.empty() ? nullptr : shown[0];
    }
    void CloseAll() {
        // Uses the same handler for each open pop-up, then gives the outro a second to finish: a
        // closing pop-up still counts as active until its outro ends.
        for (PopUpSettings* popUp : Engine::FindObjectsOfType<PopUpSettings>()) popUp->OnClosedPopUpPressed();
        driver.RunFor(1.0);
        ASSERT_EQ(PopUpBase::NumPopupsActive(), 0);
    }

    // The path is relative to the pop-up's own transform, and null means the template has no such
    // part.
    static Engine::GameObject* Part(PopUpSettings* popUp, const char* path) {
        Engine::Transform* t = popUp->GetTransform()->Find(path);
        return t ? t->GetGameObject() : nullptr;
    }
    static Engine::Button* ButtonOf(PopUpSettings* popUp, const char* path) {
        Engine::GameObject* part = Part(popUp, path);
        return part ? part->GetComponent<Engine::Button>() : nullptr;
    }
    // The state the switch's animator plays now.
    static std::string Look(PopUpSettings* popUp, const char* path) {
        Engine::GameObject* part = Part(popUp, path);
        auto* animator = part ? part->GetComponent<Engine::Animator>() : nullptr;
        // "?" covers a missing part, a missing animator and a state outside the four names, so a
        // broken template fails a comparison with a readable value.
        if (!animator) return "?";
        const auto info = animator->GetCurrentAnimatorStateInfo(0);
        // "On" and "Off" are the resting states, "SlideOn" and "SlideOff" the movement towards
        // them after a press.
        for (const char* name : {"On", "Off", "SlideOn", "SlideOff"})
            if (info.IsName(name)) return name;
        return "?";
    }
    std::string LastButtonSound() const {
        // Reads the clip set on the effects channel, not whether it can be heard: "negative" is
        // found there even after the press that turned effects off.
        const auto& clip = m_audio->GetAudioSourceForChannel(AudioManager::CHANNEL_SFX)->Clip();
        return clip ? clip->Name() : "";
    }
    std::vector<std::string> EventTexts() const {
        std::vector<std::string> out;
        for (const auto& e : m_analytics.events) {
            std::string text = e.name;
            // Parameters follow the name as " name=value", giving for example "sound_toggled
            // status=off"; a value that is not a string shows as "?".
            for (const auto& p : e.params) text += " " + p.name + "=" + (p.value.GetString() ? *p.value.GetString() : "?");
            out.push_back(text);
        }
        return out;
    }

    // The interaction records sent, as "context=value".
    std::vector<std::string> Interactions() const {
        std::vector<std::string> out;
        // The records are never cleared by the tests, so this list covers the whole test, opening
        // included, whereas the tests do clear m_analytics.events after opening.
        for (const auto& record : m_records.SentNamed("player_interaction")) {
            const auto* context = record.data.Find("app_action_context");
            const auto* type = record.data.Find("app_action_type");
            const auto* value = record.data.Find("app_action_value");
            // Joins context, type and value, as in "Haptics TOGGLED=0", where 0 is off and 1 is
            // on. A missing field becomes "?".
            out.push_back((context && context->GetString() ? *context->GetString() : "?") + " " +
                          (type && type->GetString() ? *type->GetString() : "?") + "=" +
                          (value ? std::to_string(value->AsInt()) : "?"));
        }
        return out;
    }

    static constexpr const char* SOUND = "Panel/SoundRow/SoundToggle";
    // The parent of the vibration switch, so deactivating the row hides the switch with it.
    static constexpr const char* HAPTIC_GROUP = "Panel/HapticRow";
    static constexpr const char* HAPTIC = "Panel/HapticRow/HapticToggle";

    SettingsLinks::Links m_links;
    TestSupport::RecordingAnalytics m_analytics;
    TestSupport::RecordingAnalyticsManager m_records;
    TestSupport::FakeServerIdentity m_server;
    // Held by pointer so that NextRun can destroy and rebuild the modules within one test.
    std::unique_ptr<SVCore::UI::CoreUI> m_coreUI;
    std::unique_ptr<SVCore::SaveData::SaveDataManager> m_saveData;
    std::unique_ptr<SVLocalisation::Localisation::TextManager> m_text;
    std::shared_ptr<Engine::AudioMixer> m_mixer;
    std::shared_ptr<SVAudio::AudioSoundList> m_sounds;
    std::unique_ptr<AudioManager> m_audio;
};

TEST_F(PopUpSettingsTest, OpeningShowsTheSwitchesAsTheModulesHaveThem) {
    struct Case {
        bool sfx, haptics;
        const char* soundLook;
        const char* hapticLook;
    };
    // The four on and off combinations, so a switch wired to the wrong module is caught by the
    // mixed cases.
    const Case cases[] = {{true, true, "On", "On"}, {false, true, "Off", "On"}, {true, false, "On", "Off"},
                          {false, false, "Off", "Off"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soundLook) + "/" + c.hapticLook);
        Kestrun::Audio()->SetSFXEnabled(c.sfx);
        Kestrun::Haptics()->SetEnabled(c.haptics);
        // Each round's press reports "settings_pressed" again, so without this the second round
        // would see two.
        m_analytics.events.clear();
        PopUpSettings* popUp = Open();
        ASSERT_NE(popUp, nullptr);
        EXPECT_EQ(popUp->GetTransform()->Parent(), m_coreUI->GetCanvas()->GetTransform());
        EXPECT_EQ(Look(popUp, SOUND), c.soundLook);
        // Turning vibration off must not hide the row; that is kept for devices without support.
        EXPECT_TRUE(Part(popUp, HAPTIC_GROUP)->ActiveSelf());
        EXPECT_EQ(Look(popUp, HAPTIC), c.hapticLook);
        EXPECT_EQ(EventTexts(), std::vector<std::string>{"settings_pressed"});
        EXPECT_EQ(LastButtonSound(), "positive");
        CloseAll();
    }
}

TEST_F(PopUpSettingsTest, SoundSwitchFlipsTheSavedEffectsSwitchAndReportsIt) {
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    // Drops the "settings_pressed" event that Open caused, leaving just the toggles to compare.
    m_analytics.events.clear();
    EXPECT_TRUE(Interactions().empty()) << "opening flips nothing";

    ASSERT_TRUE(ButtonOf(popUp, SOUND)->Press());
    EXPECT_FALSE(Kestrun::Audio()->SFXEnabled());
    EXPECT_TRUE(Kestrun::Audio()->MusicEnabled()) << "music is not this switch's";
    // The last argument is the value returned when nothing is saved. It is 1, so reading 0 proves
    // that the press stored the switch.
    EXPECT_EQ(m_saveData->GetInt(SVCore::SaveData::BucketAudio::SFX_ENABLED, "", 1), 0);
    EXPECT_EQ(m_mixer->CurrentSnapshot()->Name(), "Music");
    EXPECT_EQ(Look(popUp, SOUND), "SlideOff");
    EXPECT_EQ(LastButtonSound(), "negative");
    // Half a second is enough for the slide to give way to the resting state.
    driver.RunFor(0.5);
    EXPECT_EQ(Look(popUp, SOUND), "Off") << "the slide ends in the resting look";

    ASSERT_TRUE(ButtonOf(popUp, SOUND)->Press());
    EXPECT_TRUE(Kestrun::Audio()->SFXEnabled());
    EXPECT_EQ(Look(popUp, SOUND), "SlideOn");
    EXPECT_EQ(LastButtonSound(), "positive");
    // A third press leaves the switch off. It starts on in a fresh run, so a run that lost the
    // saved value would show "On" and fail below.
    ASSERT_TRUE(ButtonOf(popUp, SOUND)->Press());
    EXPECT_EQ(EventTexts(), (std::vector<std::string>{"sound_toggled status=off", "sound_toggled status=on",
                                                      "sound_toggled status=off"}));
    EXPECT_EQ(Interactions(), (std::vector<std::string>{"Audio SFX TOGGLED=0", "Audio SFX TOGGLED=1",
                                                        "Audio SFX TOGGLED=0"}));

    // A new run reads the saved switch; the reopened pop-up shows it at rest.
    NextRun();
    EXPECT_FALSE(Kestrun::Audio()->SFXEnabled());
    // The earlier pointer belongs to the previous run's objects, so the pop-up has to be opened
    // and fetched anew.
    popUp = Open();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(Look(popUp, SOUND), "Off");
}

TEST_F(PopUpSettingsTest, VibrationSwitchFlipsTheSavedHapticsSwitchAndReportsIt) {
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    m_analytics.events.clear();
    EXPECT_TRUE(Interactions().empty()) << "opening flips nothing";

    ASSERT_TRUE(ButtonOf(popUp, HAPTIC)->Press());
    EXPECT_FALSE(Kestrun::Haptics()->GetEnabled());
    // As with the sound switch, the fallback is the opposite of the expected value, so an unsaved
    // switch would read true and fail.
    EXPECT_FALSE(m_saveData->GetBool(SVCore::SaveData::BucketHaptic::HAPTIC_ENABLED, "", true));
    EXPECT_EQ(Look(popUp, HAPTIC), "SlideOff");
    EXPECT_EQ(LastButtonSound(), "negative");
    ASSERT_TRUE(ButtonOf(popUp, HAPTIC)->Press());
    EXPECT_TRUE(Kestrun::Haptics()->GetEnabled());
    EXPECT_EQ(Look(popUp, HAPTIC), "SlideOn");
    EXPECT_EQ(LastButtonSound(), "positive");
    // Ends on off, the value that differs from a fresh run's, so that the restart below proves
    // something.
    ASSERT_TRUE(ButtonOf(popUp, HAPTIC)->Press());
    EXPECT_EQ(EventTexts(), (std::vector<std::string>{"haptic_toggled status=off", "haptic_toggled status=on",
                                                      "haptic_toggled status=off"}));
    EXPECT_EQ(Interactions(),
              (std::vector<std::string>{"Haptics TOGGLED=0", "Haptics TOGGLED=1", "Haptics TOGGLED=0"}));
    EXPECT_TRUE(Kestrun::Audio()->SFXEnabled()) << "sound is not this switch's";

    NextRun();
    EXPECT_FALSE(Kestrun::Haptics()->GetEnabled());
    popUp = Open();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(Look(popUp, HAPTIC), "Off");
}

TEST_F(PopUpSettingsTest, WithoutHapticsTheVibrationGroupStaysHidden) {
    NextRun();  // the support is fixed when the module starts
    // With 1023 the module reports no support. The change has no effect on the module already
    // running, hence the second NextRun.
    Platform::DeviceInfo::SetSystemMemoryMegabytes(1023);
    NextRun();
    ASSERT_FALSE(Kestrun::Haptics()->GetSupported());
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(Part(popUp, HAPTIC_GROUP)->ActiveSelf());
    // Events are kept across the restarts and not cleared here, so this also shows that neither
    // restart reported one.
    EXPECT_EQ(EventTexts(), std::vector<std::string>{"settings_pressed"});
}

TEST_F(PopUpSettingsTest, CloseButtonPlaysTheOutroThenRemovesThePopUp) {
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    ASSERT_TRUE(ButtonOf(popUp, "Panel/CloseButton")->Press());
    EXPECT_EQ(LastButtonSound(), "negative");
    // Checked with no frame in between: the press starts the close, and the pop-up stays active
    // while the outro plays.
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1) << "the outro plays first";
    driver.RunFor(1.0);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_TRUE(Engine::FindObjectsOfType<PopUpSettings>().empty());
}

TEST_F(PopUpSettingsTest, PrivacyPolicyAndPublisherLinksOpenOnlyWhatTheOpenerAllows) {
    struct Case {
        // A missing link and an empty one behave alike here: nothing opens, nothing is logged and
        // the publisher button is hidden. Any other text that is not allowed is refused with a
        // warning.
        std::optional<std::string> link;
        bool opened;
        bool logged;  // refused and logged
    };
    // The scheme decides first: http, https, market and mailto pass, while other schemes and a
    // bare host are refused. A mailto link is looked at further, so one with two recipients is
    // refused as well.
    const std::vector<Case> cases = {
        {"https://www.example.com/privacy", true, false},
        {"http://www.example.com/games", true, false},
        {"market://details?id=com.blarevox.other", true, false},
        {"mailto:legal@example.com", true, false},
        {"javascript:alert(document.cookie)", false, true},
        {"intent://details#Intent;scheme=market;end", false, true},
        {"file:///data/data/com.blarevox.heist/secret", false, true},
        {"mailto:a@example.com,b@example.com", false, true},
        {"www.example.com", false, true},
        {"", false, false},
        {std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.value_or("(none)"));
        // Both links get the same text, so one case tests both buttons and expects either two
        // openings or two warnings.
        m_links = {c.link, c.link};
        PopUpSettings* popUp = Open();
        ASSERT_NE(popUp, nullptr);
        Engine::GameObject* publish = Part(popUp, "Panel/PublishButton");
        EXPECT_EQ(publish->ActiveSelf(), c.link && !c.link->empty()) << "hidden without a link";
        EXPECT_EQ(publish->GetComponent<PublishButton>()->Url(), c.link);

        // Cleared after Open, so that what follows counts the two presses alone.
        Platform::LinkOpener::Reset();
        m_analytics.events.clear();
        Engine::LogCapture log;
        ASSERT_TRUE(ButtonOf(popUp, "Panel/PrivacyPolicyButton")->Press());
        // Calls the handler directly because the button's object is inactive in the cases without
        // a link, and the handler has to cope with those too.
        publish->GetComponent<PublishButton>()->OnPublishPressed();
        const std::vector<std::string> expected = c.opened ? std::vector<std::string>{*c.link, *c.link}
                                                           : std::vector<std::string>{};
        EXPECT_EQ(Platform::LinkOpener::OpenedURLs(), expected);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.logged ? 2u : 0u);
        if (c.logged) {
            EXPECT_TRUE(log.Contains("Settings privacy policy: link refused"));
            EXPECT_TRUE(log.Contains("Settings publisher page: link refused"));
            EXPECT_FALSE(log.Contains(c.link->substr(c.link->find(':') + 1))) << "only the scheme is logged";
        }
        // The privacy button reports nothing, while the publisher press is reported even when its
        // link is missing or refused.
        EXPECT_EQ(EventTexts(), std::vector<std::string>{"settings_publish_pressed"});
        CloseAll();
    }
}

TEST_F(PopUpSettingsTest, PublisherButtonOpensTheLinkCurrentAtThePress) {
    m_links.publishingLink = "https://www.example.com/first";
    PopUpSettings* popUp = Open();
    ASSERT_NE(popUp, nullptr);
    m_links.publishingLink = "https://www.example.com/second";  // the document was replaced
    ASSERT_TRUE(ButtonOf(popUp, "Panel/PublishButton")->Press());
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs(), std::vector<std::string>{"https://www.example.com/second"});
    // The button was shown for a link present at opening and is still pressed after that link has
    // gone, so the press itself must handle a missing one.
    m_links.publishingLink.reset();
    ASSERT_TRUE(ButtonOf(popUp, "Panel/PublishButton")->Press());
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs().size(), 1u) << "a missing link opens nothing";

    // Without a source (no settings module) the links are missing.
    SettingsLinks::SetSource(nullptr);
    EXPECT_EQ(popUp->GetGameObject()->GetComponentInChildren<PublishButton>()->GetURL(), std::nullopt);
}

// The support mail with texts of a language file of the test's own.
class SupportMailTest : public PopUpSettingsTest {
protected:
    void SetUp() override {
        // The folder and a first set of texts have to exist before the base SetUp, which starts
        // the text manager that reads them.
        std::filesystem::create_directories(m_assets.File("Configs/Localisation"));
        WriteTexts("support@example.com", "Help with {0}", "Player {0}");
        PopUpSettingsTest::SetUp();
    }
    // StartModules calls this at the beginning of each run, so the test's own folder is also used
    // after NextRun.
    void UseResources() override { Engine::Resources::SetRoot(m_assets.Path()); }
    // Replaces the whole language file. A running text manager has already loaded its texts, so a
    // test calls NextRun afterwards to make the new ones count.
    void WriteTexts(const std::string& recipient, const std::string& subject, const std::string& body) {
        const auto quoted = [](const std::string& text) {
            std::string out = "\"";
            for (char c : text) {
                // Quotes and backslashes get a backslash in front and are then added themselves
                // below. A newline is written as a two-character escape and skips that step, since
                // JSON allows no raw line break inside a string.
                if (c == '"' || c == '\\') out += '\\';
                if (c == '\n') {
                    out += "\\n";
                    continue;
                }
                out += c;
            }
            return out + "\"";
        };
        // Binary mode keeps the bytes as given, UTF-8 included. The stream is a temporary, so the
        // file is closed when the statement ends. An empty recipient leaves its key out, which
        // tests a missing text rather than an empty one.
        std::ofstream(m_assets.File("Configs/Localisation/Localisation_en.txt"), std::ios::binary)
            << R"({"locale": "en", "version": 1, "text": {"Generic": {"GameName": "Game"}, "SettingsScreen": {)"
            << (recipient.empty() ? "" : "\"EmailRecipient\": " + quoted(recipient) + ", ")
            << "\"EmailSubject\": " << quoted(subject) << ", \"EmailBody\": " << quoted(body) << "}}}";
    }
    // A pop-up built by code: the mail needs none of the template's parts.
    PopUpSettings* Show() {
        return PopUpBase::ShowPopup<PopUpSettings>(Engine::Prefab::FromBuilder(
            "PopUpSettings", [](Engine::GameObject& root) { root.AddComponent<PopUpSettings>(); }));
    }

    TestSupport::TempDir m_assets{"heist-settings-mail"};
};

TEST_F(SupportMailTest, MailLinkHasOneRecipientAndEscapedSubjectAndBody) {
    struct Case {
        std::string recipient, subject, body, playerId;
        std::optional<std::string> link;  // none: refused, nothing opened
    };
    // In the subject {0} becomes the game name, in the body the player id. "{1} {0} {{0}}" gives
    // "{1} Game {0}": an index with no argument stays, and doubled braces turn into single ones.
    // Escaping comes after filling in, so "&cc=" in a body ends up as "%26cc%3D" and cannot add a
    // field to the link. The plus sign stays as it is in the recipient but becomes %2B in the
    // body. An empty player id still opens the mail.
    const std::vector<Case> cases = {
        {"support@example.com", "Help with {0}", "Player {0}", "player-42",
         "mailto:support@example.com?subject=Help%20with%20Game&body=Player%20player-42"},
        {"help+heist@mail.example.co.uk", "{0}", "a+b {0}\nnext line", "p 1",
         "mailto:help+heist@mail.example.co.uk?subject=Game&body=a%2Bb%20p%201%0Anext%20line"},
        {"support@example.com", "Fragen & Antworten: {0}?", "Spieler-ID: {0}", "",
         "mailto:support@example.com?subject=Fragen%20%26%20Antworten%3A%20Game%3F&body=Spieler-ID%3A%20"},
        {"support@example.com", "Aide {0} \xC3\xA9t\xC3\xA9", "{0}&cc=x@example.com", "id",
         "mailto:support@example.com?subject=Aide%20Game%20%C3%A9t%C3%A9&body=id%26cc%3Dx%40example.com"},
        {"support@example.com", "{1} {0} {{0}}", "100% {0}", "id",
         "mailto:support@example.com?subject=%7B1%7D%20Game%20%7B0%7D&body=100%25%20id"},
        // The recipient must be exactly one plain address.
        {"a@example.com,b@example.com", "s", "b", "id", std::nullopt},
        {"a@example.com?cc=b@example.com", "s", "b", "id", std::nullopt},
        {"Support <a@example.com>", "s", "b", "id", std::nullopt},
        {"a@example.com\nBcc: b@example.com", "s", "b", "id", std::nullopt},
        {"", "s", "b", "id", std::nullopt},  // no text: "-KEY NOT FOUND-"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipient + " | " + c.subject + " | " + c.body);
        WriteTexts(c.recipient, c.subject, c.body);
        m_server.playerId = c.playerId;
        // Rebuilds the text manager so that it reads the file just written; the pop-up is shown
        // afterwards and belongs to the new run.
        NextRun();
        PopUpSettings* popUp = Show();
        ASSERT_NE(popUp, nullptr);
        Platform::LinkOpener::Reset();
        Engine::LogCapture log;
        popUp->OnEmailPressed();
        EXPECT_EQ(Platform::LinkOpener::OpenedURLs(),
                  c.link ? std::vector<std::string>{*c.link} : std::vector<std::string>{});
        EXPECT_EQ(LastButtonSound(), c.link ? "positive" : "negative");
        EXPECT_EQ(log.Contains(Engine::LogLevel::Warning, "no mail composed"), !c.link);
        // The information pop-up is for being offline; a refused recipient gives a warning and the
        // negative sound instead.
        EXPECT_TRUE(Engine::FindObjectsOfType<SVCore::UI::PopUpInfo>().empty());
    }
}

TEST_F(SupportMailTest, OfflineTheInformationPopUpShowsInsteadOfTheMail) {
    // The texts from SetUp form a valid mail, so the missing connection is the one thing that can
    // stop it here.
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    PopUpSettings* popUp = Show();
    ASSERT_NE(popUp, nullptr);
    popUp->OnEmailPressed();
    EXPECT_TRUE(Platform::LinkOpener::OpenedURLs().empty());
    EXPECT_EQ(Engine::FindObjectsOfType<SVCore::UI::PopUpInfo>().size(), 1u);
    EXPECT_EQ(LastButtonSound(), "negative");

    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaCarrier);
    // The same pop-up is pressed again, so the connection is checked at each press and not just
    // once when the pop-up is shown.
    popUp->OnEmailPressed();
    EXPECT_EQ(Platform::LinkOpener::OpenedURLs().size(), 1u) << "a carrier connection is enough";
}

TEST(PopUpSettingsEscapeTest, EscapesAsAQueryValueWithSpacesAsPercentTwenty) {
    // Letters, digits and "-_.~" pass unchanged, and other characters become one %XX for each
    // UTF-8 byte: the two bytes C3 A9 give "%C3%A9". A space is "%20" and never "+", since mail
    // programs may show a plus sign literally. The stray byte FF is first replaced by U+FFFD,
    // whose bytes give "%EF%BF%BD".
    const std::pair<const char*, const char*> cases[] = {
        {"Help with Game", "Help%20with%20Game"},
        {"a+b", "a%2Bb"},
        {"a + b", "a%20%2B%20b"},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"&=?#/:@%", "%26%3D%3F%23%2F%3A%40%25"},
        {"line\r\nbreak\t", "line%0D%0Abreak%09"},
        {"\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},
        {"bad \xFF byte", "bad%20%EF%BF%BD%20byte"},  // not UTF-8: U+FFFD
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(PopUpSettings::MyEscapeURL(text), escaped) << text;
}

}  // namespace
