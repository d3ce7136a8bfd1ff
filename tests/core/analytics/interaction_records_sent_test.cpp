// The interaction records that the audio and haptics switches send: one per
// set, also when the value does not change, with the switch's context.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"
#include "core/haptics/haptics_manager.h"
#include "engine/game_object.h"
#include "tests/core/core_services_fixture.h"
#include "tests/support/recording_doubles.h"

namespace {

using SVCore::Kestrun;
using SVCore::Utils::JsonValue;

// Sets the audio and haptics switches through the Kestrun facade and reads back the analytics
// records that result. SetUp gives the facade two recording doubles and both managers, and the
// test then searches m_records by event name while m_router has to stay empty. Kestrun is handed
// the addresses of fixture members, so TearDown resets it before they are destroyed.
class InteractionRecordsTest : public CoreServicesTesting::CoreServicesTest {
protected:
    void SetUp() override {
        CoreServicesTest::SetUp();
        StartSaveData();
        Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_records);
        m_audio.Initialise(nullptr);
        Kestrun::InitialiseAudioKestrun(&m_audio);
        auto* haptics = Engine::GameObject::Create("Haptics")->AddComponent<SVHaptics::Haptics::HapticsManager>();
        haptics->Initialise();
        Kestrun::InitialiseHapticsKestrun(haptics);
    }
    void TearDown() override {
        Kestrun::ResetInstance();
        CoreServicesTest::TearDown();
    }

    TestSupport::RecordingAnalytics m_router;
    TestSupport::RecordingAnalyticsManager m_records;
    SVAudio::AudioManager m_audio;
};

TEST_F(InteractionRecordsTest, EverySwitchSetSendsOneToggledRecord) {
    struct Case {
        const char* context;
        std::function<void(bool)> set;
    };
    const std::vector<Case> cases = {
        {"Audio Music", [](bool on) { Kestrun::Audio()->SetMusicEnabled(on); }},
        {"Audio SFX", [](bool on) { Kestrun::Audio()->SetSFXEnabled(on); }},
        {"Haptics", [](bool on) { Kestrun::Haptics()->SetEnabled(on); }},
    };
    for (const Case& c : cases) {
        // Drops the records of the previous switch, so the count of three belongs to this case
        // alone.
        m_records.sent.clear();
        for (bool on : {false, false, true}) c.set(on);  // the repeated value is sent again
        const auto sent = m_records.SentNamed("player_interaction");
        // Stops on a wrong count, because the loop below uses each record's position to index the
        // three expected values.
        ASSERT_EQ(sent.size(), 3u) << c.context;
        // The switch's bool is recorded as an integer: false, false, true become 0, 0, 1.
        const std::vector<int32_t> values = {0, 0, 1};
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(*sent[i].data.Find("app_action_context"), JsonValue(c.context));
            EXPECT_EQ(*sent[i].data.Find("app_action_type"), JsonValue("TOGGLED"));
            EXPECT_EQ(*sent[i].data.Find("app_action_value"), JsonValue(values[i])) << c.context << " #" << i;
        }
    }
    EXPECT_TRUE(m_router.events.empty());  // records, not named events
}

}  // namespace
