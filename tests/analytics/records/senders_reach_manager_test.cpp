// The records the lower layers send, through the facade to the real
// schema-record manager and on to its provider: a pop-up's life, the audio
// and haptics switches, the player created over the loopback back end, and
// the rewarded-video offer count.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/records/analytics_manager.h"
#include "backend/client/server_module.h"
#include "backend/events/server_events.h"
#include "backend/http/server_address.h"
#include "core/analytics/reward_ad_offered_schema.h"
#include "core/audio/audio_manager.h"
#include "core/device/device_settings_manager.h"
#include "core/facade/kestrun.h"
#include "core/haptics/haptics_manager.h"
#include "core/save_data/save_data_manager.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ui/canvas.h"
#include "settings/facade/stelvo.h"
#include "tests/analytics/records/recording_schema_provider.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace SendersReachManager {

// Kept in a named namespace because the type's full name ends up in the record: the pop-up test
// expects "SendersReachManager.ShopPopUp".
class ShopPopUp : public SVUserInterface::PopUpBase {};

}  // namespace SendersReachManager

namespace {

using AnalyticsTesting::RecordingSchemaProvider;
using SVCore::Kestrun;
using SVCore::Utils::JsonValue;

// Gives the facade a real schema-record manager, with a recording provider at its far end, and a
// recording router beside it. The senders under test know the facade alone, so each test adds the
// managers its sender needs, triggers it, and reads what reached m_provider.
class SendersReachManagerTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        auto provider = std::make_unique<RecordingSchemaProvider>();
        // Taken before the move below, after which the manager owns the provider.
        m_provider = provider.get();
        m_manager.Initialize();
        m_manager.RegisterProvider(std::move(provider));
        Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_manager);
    }
    void TearDown() override {
        // The facade holds plain pointers to the fixture's members and to the module, so it is
        // emptied before any of them goes. The module, which is the client side, is then destroyed
        // before its back end stops, and the base tear-down comes last.
        Kestrun::ResetInstance();
        m_module.reset();
        m_backend.Stop();
        ServiceTest::TearDown();
    }

    TestSupport::RecordingAnalytics m_router;
    SVAnalytics::AnalyticsManager m_manager;
    RecordingSchemaProvider* m_provider = nullptr;  // owned by m_manager
    TestSupport::LoopbackBackend m_backend;
    std::unique_ptr<SVServer::ServerModule> m_module;
};

TEST_F(SendersReachManagerTest, APopUpOpenedAndClosedSendsOneRecord) {
    driver.SetFrameSeconds(0.125f);
    Engine::GameObject* canvasObject = Engine::GameObject::Create("CoreCanvas");
    auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
    auto* coreUIInterface = canvasObject->AddComponent<SVCore::UI::CoreUIInterface>();
    // The interface gets its canvas before CoreUI is initialised with it, so the pop-ups have
    // somewhere to be shown.
    coreUIInterface->SetCanvas(canvas);
    SVCore::UI::CoreUI coreUI;
    coreUI.Initialise(coreUIInterface);
    Kestrun::InitialiseCoreKestrun(nullptr, nullptr, {}, &coreUI);

    using SendersReachManager::ShopPopUp;
    auto shop =
        Engine::Prefab::FromBuilder("ShopPopUp", [](Engine::GameObject& root) { root.AddComponent<ShopPopUp>(); });
    // The round number doubles as the expected key: the manager hands out 0 for the first pop-up
    // and 1 for the second, although the first has been closed by then.
    for (int round = 0; round < 2; ++round) {
        auto* popup = SVUserInterface::PopUpBase::ShowPopup<ShopPopUp>(shop);
        ASSERT_NE(popup, nullptr);
        popup->CreateSchema();
        // Compares pointers: the manager and the pop-up share one record, so what the pop-up
        // writes on closing is in the record that is sent.
        EXPECT_EQ(m_manager.GetOpenEventWithKey<SVAnalytics::PlayerPopupSchema>(round), popup->GetSchema());
        popup->OnClosedPopUpPressed();
        driver.Step();
    }
    // One entry per round: opening a pop-up sends nothing by itself, and closing it sends its
    // record once.
    ASSERT_EQ(m_provider->calls, (std::vector<std::string>{"Log(player_popup)", "Log(player_popup)"}));
    for (std::size_t i = 0; i < 2; ++i) {
        // The namespace and the class are joined by a dot, not by the C++ "::".
        EXPECT_EQ(m_provider->TextOf(i, "app_action_type"), "SendersReachManager.ShopPopUp");
        EXPECT_EQ(m_provider->TextOf(i, "app_action_context"), "Close");
        EXPECT_EQ(m_provider->TextOf(i, "event_join_id").size(), 36u);
    }
    // Both pop-ups are of one class, yet the second opening renews the class's join id, so their
    // records are not tied together.
    EXPECT_NE(m_provider->TextOf(0, "event_join_id"), m_provider->TextOf(1, "event_join_id"));
    EXPECT_EQ(m_manager.NextKey(), 2);
}

TEST_F(SendersReachManagerTest, ASwitchPressSendsAnInteractionRecord) {
    SVCore::SaveData::SaveDataManager saveData;
    saveData.Initialise(nullptr);
    // The save data goes into the facade before the audio and haptics managers are initialised, so
    // it is there when they need it.
    Kestrun::InitialiseCoreKestrun(&saveData, nullptr, {});
    SVAudio::AudioManager audio;
    audio.Initialise(nullptr);
    Kestrun::InitialiseAudioKestrun(&audio);
    auto* haptics = Engine::GameObject::Create("Haptics")->AddComponent<SVHaptics::Haptics::HapticsManager>();
    haptics->Initialise();
    Kestrun::InitialiseHapticsKestrun(haptics);

    // The record carries the new state as a number: switching off gives 0 here and switching on
    // gives 1 on the next line. The records are read below in this order.
    Kestrun::Audio()->SetSFXEnabled(false);
    Kestrun::Haptics()->SetEnabled(true);
    ASSERT_EQ(m_provider->SentNamed("player_interaction").size(), 2u);
    EXPECT_EQ(m_provider->TextOf(0, "app_action_context"), "Audio SFX");
    EXPECT_EQ(*m_provider->sent[0].data.Find("app_action_value"), JsonValue(int32_t{0}));
    EXPECT_EQ(m_provider->TextOf(1, "app_action_context"), "Haptics");
    EXPECT_EQ(m_provider->TextOf(1, "app_action_type"), "TOGGLED");
    EXPECT_EQ(*m_provider->sent[1].data.Find("app_action_value"), JsonValue(int32_t{1}));
    // The managers and the save data are locals of this test. TearDown would empty the facade too
    // late, after they have been destroyed.
    Kestrun::ResetInstance();  // before the save data goes
}

TEST_F(SendersReachManagerTest, APlayerCreatedOverTheBackEndIsRecordedWithItsId) {
    ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(m_backend));
    int newPlayers = 0;
    // Subscribed before the player handler starts, so the event cannot be missed.
    SVServer::Events::ServerEvents::NewPlayer.Subscribe([&](const auto&) { ++newPlayers; });
    Engine::GameObject* device = Engine::GameObject::Create("DeviceSettingsManager");
    Kestrun::InitialiseCoreKestrun(nullptr, nullptr, device->AddComponent<SVCore::DeviceSettingsManager>());
    m_module = std::make_unique<SVServer::ServerModule>(nullptr);
    // The module has to be in the facade before the handler starts, since the record takes its
    // player id from the server found there.
    Kestrun::InitialiseServerKestrun(m_module.get());
    m_module->StartPlayerHandler();
    // The answers come back over the loopback connection while frames run. The loop ends at the
    // first new player, or fails the test after ten seconds.
    ASSERT_TRUE(TestSupport::PumpFramesUntil(driver, [&] { return newPlayers > 0; }, std::chrono::seconds(10)));

    const auto created = m_provider->SentNamed("player_created");
    ASSERT_EQ(created.size(), 1u);
    // Rules out an empty id, with which the comparison on the next line could hold without proving
    // anything.
    ASSERT_FALSE(m_module->GetPlayerID().empty());
    EXPECT_EQ(created[0].data.Find("game_player_id")->AsString(), m_module->GetPlayerID());
    EXPECT_EQ(created[0].data.Find("game_device_platform")->AsString(), "android");
    // The router is told of the same id, and exactly once.
    EXPECT_EQ(m_router.userIds, std::vector<std::string>{m_module->GetPlayerID()});
}

TEST_F(SendersReachManagerTest, RewardAdOffersAreCountedInOneOpenRecordUntilAPause) {
    // The first call finds no open record and makes one with a count of 1. The second finds that
    // record and raises it to 2.
    Stelvo::IncreaseRewardAdOfferedCount();
    Stelvo::IncreaseRewardAdOfferedCount();
    auto record = m_manager.GetOpenEvent<SVAnalytics::RewardAdOfferedSchema>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->OfferedCount(), 2);
    // Counting sends nothing; the record waits for a flush.
    EXPECT_TRUE(m_provider->sent.empty());

    // The pause sends the record with its count of 2 and closes it. The next offer therefore
    // starts again at 1, and the quit sends that second record.
    m_manager.DoOnApplicationPause(true);
    Stelvo::IncreaseRewardAdOfferedCount();  // a new record after the flush
    m_manager.DoOnApplicationQuit();
    // Picked by name, because the pause also sent a session record, which would shift the
    // positions in `sent`.
    const auto offered = m_provider->SentNamed("ad_reward_offered");
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(*offered[0].data.Find("app_ad_value"), JsonValue(int32_t{2}));
    EXPECT_EQ(*offered[1].data.Find("app_ad_value"), JsonValue(int32_t{1}));
    EXPECT_EQ(offered[0].data.Find("event_join_id"), nullptr);
}

}  // namespace
