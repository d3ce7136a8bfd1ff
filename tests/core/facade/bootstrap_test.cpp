// Start-up sequence: single instance, module build order, scene execution
// order, the storage-permission ask, the pause, resume and quit fan-outs, and
// the core's and the back-end client's pop-ups from the packaged templates,
// through the boot scene on a real key-value store.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/http/server_address.h"
#include "backend/client/backend_component_types.h"
#include "backend/client/popup_force_upgrade.h"
#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "backend/client/server.h"
#include "backend/client/server_access.h"
#include "backend/client/server_module.h"
#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/device/app_delegate_blarevox.h"
#include "core/device/device_settings_manager.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/input/sv_input_controller.h"
#include "core/network/network_settings_manager.h"
#include "core/save_data/buckets/bucket_use_stats.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "core/ui/popups/pop_up_force_connection.h"
#include "core/ui/popups/pop_up_info.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/device/device_info.h"
#include "platform/device/local_notifications.h"
#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store.h"
#include "platform/device/native_plugins.h"
#include "platform/net/reachability.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/boot_scene.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Bootstrap;
using SVCore::Kestrun;

// Records, when it wakes, its object's name and whether the service layer was up.
std::vector<std::string> g_awakeOrder;
// Starts true and is lowered by a probe that finds something missing, so one early wake is enough
// to fail. It also stays true if no probe wakes, so it has to be checked together with
// g_awakeOrder.
bool g_coreWasUp = true;

class OrderProbe : public Engine::Component {
protected:
    void Awake() override {
        g_awakeOrder.push_back(Name());
        // The last modules of the start-up sequence exist before any game object wakes.
        if (Kestrun::Core() == nullptr || Bootstrap::Instance() == nullptr || Kestrun::Audio() == nullptr ||
            Kestrun::Haptics() == nullptr || Engine::GameObject::Find("Haptics") == nullptr)
            g_coreWasUp = false;
    }
};

// The boot scene with inactive game objects listed for the execution order.
nlohmann::json BootScene(const std::vector<std::string>& gameObjects = {}) {
    // The probes are inactive so that loading the scene does not wake them by itself; their wake
    // order then shows how the bootstrap walks its list. For names A and B the ids are 100 and 101
    // and the execution order refers to 101, then 100.
    nlohmann::json games = nlohmann::json::array();
    nlohmann::json order = nlohmann::json::array();
    int id = 100;
    for (const auto& name : gameObjects) {
        games.push_back({{"id", id}, {"name", name}, {"active", false}, {"components", {{{"type", "OrderProbe"}}}}});
        order.push_back({{"ref", id}});
        ++id;
    }
    // Listed in reverse of the scene order, so that the list, not the scene, decides.
    std::reverse(order.begin(), order.end());
    nlohmann::json scene = TestSupport::BootScene({{"sceneExecutionOrder", order}});
    // The probes go in front of the base scene's own objects, so scene order would favour them if
    // the load woke them directly.
    games.insert(games.end(), scene["objects"].begin(), scene["objects"].end());
    scene["objects"] = games;
    return scene;
}

class BootstrapTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::RegisterCoreComponentTypes();
        // The scene JSON names its components by type string, so the probe has to be registered
        // under "OrderProbe" before a scene that uses it is loaded.
        Engine::ComponentRegistry::Register<OrderProbe>("OrderProbe");
        g_awakeOrder.clear();
        g_coreWasUp = true;
    }

    // The modules exist when this returns, but Start has not run yet: a test of something done in
    // Start has to step the driver once more.
    void Boot(const std::vector<std::string>& gameObjects = {}) {
        Engine::SceneManager::LoadSceneFromJson("Boot", BootScene(gameObjects));
    }

    static int CountObjectsNamed(const std::string& name) {
        int n = 0;
        for (auto* c : Engine::FindObjectsOfType<Engine::Component>(true))
            if (c->Name() == name && c->GetGameObject()->GetComponents<Engine::Component>().front() == c) ++n;
        return n;
    }
};

TEST_F(BootstrapTest, PackagedBootSceneBuildsTheCoreModules) {
    Engine::SceneManager::LoadSceneNow("Boot");
    Bootstrap* boot = Bootstrap::Instance();
    ASSERT_NE(boot, nullptr);
    // The whole list is compared, so a module added, dropped or moved fails here. No factory is
    // installed in this test, hence no "Server" and no analytics entries, while the packaged scene
    // does bring "SVInputController".
    EXPECT_EQ(boot->StartedModules(),
              (std::vector<std::string>{"Debugger", "SaveDataManager", "UseStatsManager", "AppDelegateBlarevox",
                                        "DeviceSettingsManager", "CoreUI", "SVInputController",
                                        "NetworkSettingsManager", "LocalPushNotification", "CoreAccess",
                                        "TextManager", "AudioManager", "HapticsManager"}));
    ASSERT_NE(Kestrun::Audio(), nullptr);
    ASSERT_NE(Kestrun::Haptics(), nullptr);
    Engine::GameObject* haptics = Engine::GameObject::Find("Haptics");
    ASSERT_NE(haptics, nullptr);
    EXPECT_NE(haptics->GetComponent<SVHaptics::Haptics::HapticsManager>(), nullptr);
    ASSERT_NE(Kestrun::Core(), nullptr);
    // Compared by pointer: the facade has to hand out the bootstrap's own managers, not second
    // instances with separate state.
    EXPECT_EQ(Kestrun::Core()->GetSaveDataManager(), boot->GetSaveDataManager());
    EXPECT_EQ(Kestrun::Core()->GetUseStats(), boot->GetUseStatsManager());
    EXPECT_NE(Kestrun::Core()->GetDeviceSettingsManager(), nullptr);
    // The packaged core canvas is where pop-ups go.
    ASSERT_NE(Kestrun::Core()->GetCanvas(), nullptr);
    EXPECT_EQ(Kestrun::Core()->GetCanvas()->Name(), "CoreCanvas");
    // Core buckets and the game's two.
    EXPECT_EQ(boot->GetSaveDataManager()->GetBuckets().size(), 17u);
    EXPECT_EQ(Platform::Broadcast::StartCount(), 1);
    EXPECT_NE(Engine::GameObject::Find("AppDelegateBlarevox"), nullptr);
}

// A back-end client that has (or has not) saved a player id.
class SavedPlayerServer : public SVCore::IServerModule {
public:
    // An empty id stands for a client without a player; GetHasAuthPlayer is derived from it, so
    // the two answers cannot disagree.
    explicit SavedPlayerServer(std::string id) : m_id(std::move(id)) {}
    bool GetHasAuthPlayer() const override { return !m_id.empty(); }
    std::string GetPlayerID() const override { return m_id; }
    std::string GetInstallID() const override { return "install"; }
    bool GetIsLiveEnvironment() const override { return false; }
    std::optional<std::string> GetClientABGroupIDFromTestID(const std::string&) const override { return std::nullopt; }
    void WriteOutCache() override {}
    void DoOnApplicationPause(bool) override {}
    void DoOnApplicationQuit() override {}

private:
    std::string m_id;
};

TEST_F(BootstrapTest, AnalyticsStartsRightAfterLocalNotificationsWithTheSavedPlayerId) {
    struct Case {
        std::string savedId;
        std::optional<std::string> passed;
    };
    // The second case shows that a client without a player leads to no value at all being passed,
    // not to an empty string.
    for (const Case& c : {Case{"player-7", "player-7"}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.savedId);
        // Both cases boot from scratch in one test body, so the run state is reset and the
        // component types and both factories are set again before each Boot.
        TestSupport::ResetRunState();
        SVCore::RegisterCoreComponentTypes();
        Bootstrap::SetServerModuleFactory(
            [&](Engine::Component*) { return std::make_unique<SavedPlayerServer>(c.savedId); });
        // The initial values are chosen to fail: if the analytics factory were never called, the
        // count of -1 and audioUp being true would break the expectations below, even in the case
        // where no player id is expected.
        struct Seen {
            std::optional<std::string> playerId;
            int notificationsCancelled = -1;
            bool audioUp = true;
        } seen;
        SVCore::IAnalyticsHandler* router = nullptr;
        Bootstrap::SetAnalyticsModuleFactory([&](const std::optional<std::string>& savedPlayerId) {
            // The cancel count is sampled at the moment analytics is built and compared with the
            // count after Boot. A cancel that came later in the start-up would leave this sample
            // lower than the final count.
            seen = {savedPlayerId, Platform::LocalNotifications::CancelAllCount(), Kestrun::Audio() != nullptr};
            Bootstrap::AnalyticsModules modules;
            modules.handler = std::make_unique<TestSupport::RecordingAnalytics>();
            modules.manager = std::make_unique<TestSupport::RecordingAnalyticsManager>();
            // The raw pointer is taken before ownership leaves with the returned struct; it serves
            // to check that the facade exposes this very handler.
            router = modules.handler.get();
            return modules;
        });
        Boot();
        const int cancelledAtStart = Platform::LocalNotifications::CancelAllCount();
        EXPECT_EQ(seen.playerId, c.passed);
        EXPECT_EQ(seen.notificationsCancelled, cancelledAtStart) << "after the notifications were cancelled";
        EXPECT_FALSE(seen.audioUp) << "before the audio module";
        // Against the packaged boot's 13 names this list has 17: the input controller is missing
        // because this scene configures no interface for it, and the two factories bring five
        // more, from "ClientABTestSystem" to "AnalyticsManager".
        EXPECT_EQ(Bootstrap::Instance()->StartedModules(),
                  (std::vector<std::string>{"Debugger", "SaveDataManager", "UseStatsManager", "AppDelegateBlarevox",
                                            "DeviceSettingsManager", "CoreUI", "NetworkSettingsManager",
                                            "LocalPushNotification", "CoreAccess", "ClientABTestSystem", "Server",
                                            "PlayerHandler", "TextManager", "AnalyticsHandler", "AnalyticsManager",
                                            "AudioManager", "HapticsManager"}));
        ASSERT_NE(Kestrun::Analytics(), nullptr);
        EXPECT_EQ(Kestrun::Analytics()->GetAnalyticsHandler(), router);
        EXPECT_NE(Kestrun::Analytics()->GetAnalyticsManager(), nullptr);
    }
}

TEST_F(BootstrapTest, LocalisationFollowsTheDeviceLanguage) {
    // A regional code such as fr-CA uses the French text, while a language without texts of its
    // own (de) and an unknown one (empty) fall back to English.
    const std::pair<const char*, const char*> cases[] = {
        {"fr", "Récupérer"}, {"fr-CA", "Récupérer"}, {"de", "Collect"}, {"", "Collect"}};
    for (const auto& [language, text] : cases) {
        // Set before the boot, since the texts under test are those chosen during start-up; the
        // Restart at the end of the turn lets the next language begin with a fresh bootstrap.
        Platform::DeviceLocation::SetLanguageCode(std::string(language));
        Boot();
        ASSERT_NE(Kestrun::Localisation(), nullptr);
        EXPECT_EQ(Kestrun::Localisation()->GetLocalisedString("Generic.CollectButton"), text) << language;
        // A missing key gives this marker text in every language, not an empty string.
        EXPECT_EQ(Kestrun::Localisation()->GetLocalisedString("Generic.Missing"), "-KEY NOT FOUND-");
        Restart();
    }
}

TEST_F(BootstrapTest, FacadeIsEmptyBeforeStartUp) {
    // Before any start-up the accessors return null. That differs from the state after the
    // bootstrap is destroyed, where Core() stays non-null and answers with fallbacks.
    EXPECT_EQ(Kestrun::Core(), nullptr);
    EXPECT_EQ(Kestrun::Analytics(), nullptr);
}

TEST_F(BootstrapTest, SecondBootstrapIsGoneByTheEndOfTheFrameAndBuildsNothing) {
    Boot();
    Bootstrap* first = Bootstrap::Instance();
    auto* firstSave = first->GetSaveDataManager();
    // Loaded additively so that the first bootstrap's scene stays in place and the two really
    // meet; the frame step then lets the duplicate's deferred destruction take effect before
    // anything is counted.
    Engine::SceneManager::LoadSceneFromJson("Boot", BootScene(), Engine::LoadSceneMode::Additive);
    driver.Step();
    EXPECT_EQ(Bootstrap::Instance(), first);
    EXPECT_EQ(Engine::FindObjectsOfType<Bootstrap>(true).size(), 1u);
    EXPECT_EQ(Engine::FindObjectsOfType<SVCore::DeviceSettingsManager>(true).size(), 1u);
    EXPECT_EQ(Engine::FindObjectsOfType<SVCore::AppDelegateBlarevox>(true).size(), 1u);
    EXPECT_EQ(Engine::FindObjectsOfType<SVHaptics::Haptics::HapticsManager>(true).size(), 1u);
    // The same pointer as before shows that the duplicate did not register its own modules over
    // the first one's.
    EXPECT_EQ(Kestrun::Core()->GetSaveDataManager(), firstSave);
    // Still one start after two boot scenes, so the duplicate did not begin listening for
    // broadcasts a second time.
    EXPECT_EQ(Platform::Broadcast::StartCount(), 1);
}

TEST_F(BootstrapTest, FacadeAnswersAsForMissingModulesOnceTheBootstrapIsDestroyed) {
    Boot();
    Kestrun::Core()->SetInt("stats_boot_count", 3);
    EXPECT_EQ(Kestrun::Core()->GetInt("stats_boot_count", 0), 3);
    Engine::Destroy(Bootstrap::Instance()->GetGameObject());
    driver.Step();
    driver.Step();
    ASSERT_EQ(Bootstrap::Instance(), nullptr);

    // The registration stays, the modules it named are gone.
    auto* core = Kestrun::Core();
    ASSERT_NE(core, nullptr);
    // With the save manager gone this write is dropped and must not crash. The fallback 7 in the
    // next line differs from both 3 and 4, so getting it back proves that neither the old nor the
    // new value is still being served.
    core->SetInt("stats_boot_count", 4);
    EXPECT_EQ(core->GetInt("stats_boot_count", 7), 7);
    core->SaveBucketData();
    EXPECT_EQ(core->GetUseStats(), nullptr);
    EXPECT_EQ(core->GetSaveDataManager(), nullptr);
}

TEST_F(BootstrapTest, BootstrapAndModulesSurviveASceneLoad) {
    Boot();
    // This load replaces the current scene, and the new one is empty, so whatever is found
    // afterwards must have been kept across the load.
    Engine::SceneManager::LoadSceneFromJson("Other", {{"objects", nlohmann::json::array()}});
    driver.Step();
    EXPECT_NE(Bootstrap::Instance(), nullptr);
    EXPECT_NE(Kestrun::Core()->GetDeviceSettingsManager(), nullptr);
    EXPECT_NE(Engine::GameObject::Find("AppDelegateBlarevox"), nullptr);
}

TEST_F(BootstrapTest, GameObjectsWakeInListOrderAfterEveryModuleExists) {
    Boot({"GameManager", "LevelManager", "UIManager"});
    // The names are passed as GameManager, LevelManager, UIManager and the helper reverses the
    // references, so the expected order is the opposite of the scene order.
    EXPECT_EQ(g_awakeOrder, (std::vector<std::string>{"UIManager", "LevelManager", "GameManager"}));
    EXPECT_TRUE(g_coreWasUp);
}

TEST_F(BootstrapTest, TheInputGateExistsOnlyWithItsInterface) {
    Boot();
    // The plain boot scene has no input interface, so the controller is skipped, and the rest of
    // the sequence still has to run to its last module.
    EXPECT_EQ(Engine::GameObject::Find("SVInputController"), nullptr);
    const auto& modules = Bootstrap::Instance()->StartedModules();
    EXPECT_EQ(std::count(modules.begin(), modules.end(), "SVInputController"), 0);
    EXPECT_NE(std::find(modules.begin(), modules.end(), "HapticsManager"), modules.end()) << "start-up completed";
    // A pointer is really down here, so the false answers below come from the missing gate and not
    // from a lack of input.
    Engine::Input::PointerDown({100.0f, 100.0f});
    driver.Step();
    for (int finger : {0, 1, 4}) {
        EXPECT_FALSE(Kestrun::Core()->GetMouseButton(finger)) << finger;
        EXPECT_FALSE(Kestrun::Core()->GetMouseButtonDown(finger)) << finger;
        EXPECT_FALSE(Kestrun::Core()->GetMouseButtonUp(finger)) << finger;
    }
    // The first bootstrap has to go before the packaged scene is loaded, or the new one would be
    // treated as a duplicate and build nothing.
    Restart();

    // The packaged boot scene configures it: a persistent gate that lets a touch through.
    Engine::SceneManager::LoadSceneNow("Boot");
    Engine::GameObject* gate = Engine::GameObject::Find("SVInputController");
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(gate->GetComponent<SVCore::Input::SVInputController>(), nullptr);
    Engine::Input::PointerDown({100.0f, 100.0f});
    driver.Step();
    EXPECT_TRUE(Kestrun::Core()->GetMouseButton(0));
    // Replacing the scene with an empty one checks that the gate is not owned by the boot scene.
    Engine::SceneManager::LoadSceneFromJson("Other", {{"objects", nlohmann::json::array()}});
    driver.Step();
    EXPECT_NE(Engine::GameObject::Find("SVInputController"), nullptr);
}

TEST_F(BootstrapTest, StoragePermissionIsAskedOncePerInstall) {
    Boot();
    driver.Step();  // Start runs before the first frame
    // The flag records that the question was put, not how it was answered, so a refusal also
    // counts as asked.
    EXPECT_EQ(Platform::KeyValueStore::Default().GetInt(Bootstrap::PERMISSIONS_ASKED_KEY), 1);
    EXPECT_EQ(Platform::DevicePermissions::Requests(),
              (std::vector<std::string>{"android.permission.WRITE_EXTERNAL_STORAGE"}));
    // Written out explicitly so that the flag is in the stored file, from which the next start
    // reads it.
    Platform::KeyValueStore::Default().Flush();

    Restart();
    Platform::DevicePermissions::Reset();  // refused last time: still not granted
    Boot();
    driver.Step();
    // The permission is still missing in this second run, so the stored flag is what holds the
    // request back.
    EXPECT_TRUE(Platform::DevicePermissions::Requests().empty());
}

TEST_F(BootstrapTest, GrantedStoragePermissionStoresAndAsksNothing) {
    Platform::DevicePermissions::SetGranted(Platform::DevicePermissions::WRITE_EXTERNAL_STORAGE, true);
    Boot();
    driver.Step();
    // The flag stays unset when the permission is already there, so the one ask per install is not
    // used up.
    EXPECT_FALSE(Platform::KeyValueStore::Default().HasKey(Bootstrap::PERMISSIONS_ASKED_KEY));
    EXPECT_TRUE(Platform::DevicePermissions::Requests().empty());
}

TEST_F(BootstrapTest, ValuesSetAndSavedOnPausePersistAcrossARestart) {
    Boot();
    Kestrun::Core()->SetInt("completed_stage_count", 4);
    Kestrun::Core()->SetString("vendor_id", "abc");
    // No explicit save is made: the pause fan-out itself has to write the values set above.
    Engine::Runtime::Instance().Pause(true);

    Restart();
    Boot();
    EXPECT_EQ(Kestrun::Core()->GetInt("completed_stage_count", 0), 4);
    EXPECT_EQ(Kestrun::Core()->GetString("vendor_id", std::nullopt), "abc");
    // One boot from the first run, saved by the pause, plus the current one.
    EXPECT_EQ(Kestrun::Core()->GetUseStats()->GetNumberOfBoots(), 2);
}

TEST_F(BootstrapTest, ResumeWritesNothingAndQuitWrites) {
    Boot();
    Engine::Runtime::Instance().Pause(true);
    // The stored text itself is kept for comparison, so a write of any field in this bucket would
    // show up after the resume.
    const std::string afterPause = Platform::KeyValueStore::Default().GetString(SVCore::SaveData::BucketUseStats::BUCKET_KEY);
    ASSERT_FALSE(afterPause.empty());

    Engine::Runtime::Instance().Pause(false);  // a resume counts a session in memory only
    // Restarting without a pause or quit drops what was in memory, so the comparison below sees
    // what had really been stored.
    Restart();
    EXPECT_EQ(Platform::KeyValueStore::Default().GetString(SVCore::SaveData::BucketUseStats::BUCKET_KEY), afterPause);

    Boot();
    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    Restart();
    Boot();
    // The first run's resume was never saved and is lost. The second run starts from 0 again, its
    // resume makes that 1 and the quit writes it, so the third run reads 1 and not 2.
    EXPECT_EQ(Kestrun::Core()->GetUseStats()->GetNumberOfSessions(), 1);
}

TEST_F(BootstrapTest, PauseEventsFrameTheModulesInOrder) {
    Boot();
    std::vector<std::string> seen;
    // The handler logs whether the finished stamp is set, as 0 or 1. It reads 0 in the
    // high-priority event and 1 in the low-priority one, which places the use statistics' own
    // pause handling between the two.
    SVCore::Events::CoreEvents::highPriorityOnApplicationPause.Subscribe([&](bool paused) {
        seen.push_back(std::string("high ") + (paused ? "pause" : "resume"));
        // Use statistics have not closed the session yet.
        seen.push_back("finished stamp " + std::to_string(Kestrun::Core()->GetUseStats()->GetLastSessionFinishedTimeStamp() != 0));
    });
    SVCore::Events::CoreEvents::lowPriorityOnApplicationPause.Subscribe([&](bool paused) {
        seen.push_back(std::string("low ") + (paused ? "pause" : "resume"));
        seen.push_back("finished stamp " + std::to_string(Kestrun::Core()->GetUseStats()->GetLastSessionFinishedTimeStamp() != 0));
    });
    SVCore::Events::CoreEvents::highPriorityOnApplicationQuit.Subscribe([&] { seen.push_back("high quit"); });
    SVCore::Events::CoreEvents::lowPriorityOnApplicationQuit.Subscribe([&] { seen.push_back("low quit"); });
    Engine::Runtime::Instance().Pause(true);
    // Quit follows a pause, as it may on a device, and must still send its own pair of events.
    Engine::Runtime::Instance().Quit();
    EXPECT_EQ(seen, (std::vector<std::string>{"high pause", "finished stamp 0", "low pause", "finished stamp 1",
                                              "high quit", "low quit"}));
}

TEST_F(BootstrapTest, MemoryWarningUnloadsUnusedResourcesAndKeepsModules) {
    Boot();
    ASSERT_TRUE(Platform::FileSystem::CreateDirectories(Dir().File("assets/Prefabs")));
    ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(Dir().File("assets/Prefabs/Crate.json"),
                                                      std::string_view(R"({"name":"Crate"})")));
    // The resource root is global, so it is pointed at the temporary folder after the boot and put
    // back at the end of the test.
    Engine::Resources::SetRoot(Dir().File("assets"));
    // A weak pointer watches the prefab without keeping it alive; the strong one taken next plays
    // the part of a user. Once that is released, only the cache stands between the prefab and its
    // destruction.
    std::weak_ptr<const Engine::Prefab> cached = Engine::Resources::LoadPrefab("Prefabs/Crate");
    auto held = Engine::Resources::LoadPrefab("Prefabs/Crate");  // something still uses this one
    ASSERT_FALSE(cached.expired());
    held.reset();
    ASSERT_FALSE(cached.expired());  // only the cache holds it now

    // Posted by name, as the platform's notification would arrive. It is handled during the call,
    // so the cache can be checked at once, without a frame step.
    Platform::Broadcast::Post("_BroadcastUIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_TRUE(cached.expired());
    EXPECT_NE(Kestrun::Core(), nullptr);
    EXPECT_NE(Bootstrap::Instance(), nullptr);
    Engine::Resources::SetRoot({});
}

// The packaged boot shows the core's pop-ups from its own templates, with the
// texts of the packaged localisation.
class PackagedBootPopUpsTest : public BootstrapTest {
protected:
    // Returns void because ASSERT needs it; a failed ASSERT leaves this helper but not the calling
    // test.
    void BootPackaged() {
        Engine::SceneManager::LoadSceneNow("Boot");
        ASSERT_NE(Kestrun::Core(), nullptr);
        // No analytics factory is installed here, so the recorder is registered by hand after the
        // boot. It is passed by plain pointer and stays owned by the fixture, whose member
        // outlives the test body.
        Kestrun::InitialiseAnalyticsKestrun(&m_analytics);
    }
    static std::string Localised(const char* key) { return Kestrun::Localisation()->GetLocalisedString(key); }
    int Sent(const std::string& name) const {
        return static_cast<int>(std::count_if(m_analytics.events.begin(), m_analytics.events.end(),
                                              [&](const auto& e) { return e.name == name; }));
    }
    // Steps frames (1 ms apart in wall time) until the condition holds.
    bool RunUntil(const std::function<bool()>& condition) { return TestSupport::PumpFramesUntil(driver, condition); }

    TestSupport::RecordingAnalytics m_analytics;
};

TEST_F(PackagedBootPopUpsTest, InformationPopUpShowsThePackagedTemplate) {
    BootPackaged();
    // Capturing starts after the boot, so the error count covers the pop-up alone and not the
    // start-up.
    Engine::LogCapture log;
    int closed = 0;
    Kestrun::Core()->ShowPopUpInfo([&] { ++closed; });
    const auto shown = Engine::FindObjectsOfType<SVCore::UI::PopUpInfo>();
    ASSERT_EQ(shown.size(), 1u);
    // Pop-ups have to hang directly under the core canvas, where the packaged scene expects them
    // to be drawn.
    EXPECT_EQ(shown[0]->GetTransform()->Parent(), Kestrun::Core()->GetCanvas()->GetTransform());
    ASSERT_NE(shown[0]->BodyText(), nullptr);
    EXPECT_EQ(shown[0]->BodyText()->GetText(), Localised("PopupNoConnection.Message"));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0u);

    // Its close button closes it after the outro.
    Engine::Transform* button = shown[0]->GetTransform()->Find("Panel/CloseButton");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetGameObject()->GetComponent<Engine::Button>()->Press());
    // The outro takes time, so the callback and the removal are checked after a second of frames;
    // a count of exactly 1 also rules out a double call.
    driver.RunFor(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Engine::FindObjectsOfType<SVCore::UI::PopUpInfo>().empty());
}

TEST_F(PackagedBootPopUpsTest, ForceConnectionRuleRefusesPlayOfflineWithThePackagedPopUp) {
    // The rule source is set before the boot so that it is in place for the settings manager from
    // its start.
    SVCore::Network::NetworkSettingsManager::SetRuleSource(
        [] { return std::optional<SVCore::Network::ForceConnectionRule>({true, 0, 0, 0}); });
    BootPackaged();
    // The rule alone blocks nothing: while the device is online, play is allowed and no event is
    // sent.
    EXPECT_TRUE(Kestrun::Core()->CheckForConnectionToPlay()) << "online";
    EXPECT_EQ(Sent("no_internet_connection"), 0);

    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    int closed = 0;
    // The refusal is the immediate return value; the callback fires later, when the pop-up closes,
    // so closed is still 0 here.
    EXPECT_FALSE(Kestrun::Core()->CheckForConnectionToPlay([&] { ++closed; }));
    EXPECT_EQ(Sent("no_internet_connection"), 1);
    const auto shown = Engine::FindObjectsOfType<SVCore::UI::PopUpForceConnection>();
    ASSERT_EQ(shown.size(), 1u);
    Engine::Transform* body = shown[0]->GetTransform()->Find("Panel/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetGameObject()->GetComponent<Engine::Text>()->GetText(), Localised("ForceConnection.Message"));

    // Still offline: its retry button keeps it; online: it closes.
    Engine::Transform* retryTransform = shown[0]->GetTransform()->Find("Panel/RetryButton");
    ASSERT_NE(retryTransform, nullptr);
    Engine::Button* retry = retryTransform->GetGameObject()->GetComponent<Engine::Button>();
    ASSERT_NE(retry, nullptr);
    // Pressing retry offline must leave the pop-up open, which also keeps this button pointer
    // valid for the second press.
    retry->Press();
    driver.RunFor(0.5);
    EXPECT_EQ(Engine::FindObjectsOfType<SVCore::UI::PopUpForceConnection>().size(), 1u);
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    retry->Press();
    driver.RunFor(1.0);
    // One call after two presses: the offline press did not report a close.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Engine::FindObjectsOfType<SVCore::UI::PopUpForceConnection>().empty());
}

TEST_F(PackagedBootPopUpsTest, UpgradeRequiredAnswerShowsThePackagedForceUpgradePopUp) {
    TestSupport::LoopbackBackend backend;
    ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(backend));
    // The packaged pop-up template and the server factory both have to be known before the boot,
    // because the client is built and sends its first request as part of the start-up.
    SVServer::RegisterBackendComponentTypes();
    SVServer::ServerModule::InstallInBootstrap();
    // The first request of the run (the new player) is answered 426.
    backend.Script(TestSupport::ScriptedAnswer::Status("", "", SVServer::Server::Server::VERSION_ERROR, 0));
    // Opened before the boot, unlike in the information test, so that an error raised while the
    // client starts is captured as well.
    Engine::LogCapture log;
    BootPackaged();
    ASSERT_NE(SVServer::ServerAccess::GetServer(), nullptr);

    // The answer comes over a real loopback connection and takes an unknown number of frames, so
    // frames are pumped until the pop-up appears.
    ASSERT_TRUE(RunUntil([] { return !Engine::FindObjectsOfType<SVServer::UI::PopupForceUpgrade>().empty(); }));
    // The queue stays paused after the version error, so further requests wait while the pop-up is
    // up.
    EXPECT_TRUE(SVServer::ServerAccess::GetServer()->IsQueuePaused());
    const auto shown = Engine::FindObjectsOfType<SVServer::UI::PopupForceUpgrade>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->Name(), "PopUpForceUpgrade");
    EXPECT_EQ(shown[0]->GetTransform()->Parent(), Kestrun::Core()->GetCanvas()->GetTransform());
    Engine::Transform* body = shown[0]->GetTransform()->Find("Panel/Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetGameObject()->GetComponent<Engine::Text>()->GetText(), Localised("ForceUpgrade.Message"));
    EXPECT_NE(shown[0]->GetTransform()->Find("Panel/UpgradeButton"), nullptr);
    // The text and button checks show what was built; this one makes sure that no force-upgrade
    // error was logged on the way.
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, "force-upgrade"));

    Engine::Runtime::Reset();  // the client goes with the engine, before its back end
    backend.Stop();
}

}  // namespace
