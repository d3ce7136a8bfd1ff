/*
 * Brings the service layer up once, from Awake of the first live instance: it builds the modules
 * in a fixed order, hands them to the Kestrun facade, links them and finally activates the
 * configured scene objects. Modules of higher layers come from static factories, which must be
 * installed before Awake, or are looked up through the facade when needed. Start then makes the
 * boot offers and the permission request. Pause, resume and quit run as ordered steps that skip
 * missing modules and leave a short record of what ran. A second instance does none of this.
 */
#include "core/bootstrap.h"

#include <exception>

#include "core/audio/audio_interface.h"
#include "core/debugging/debugger.h"
#include "core/device/app_delegate_blarevox.h"
#include "core/device/device_settings_manager.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/input/core_input_interface.h"
#include "core/input/system_back_key.h"
#include "core/ui/core_ui_interface.h"
#include "core/save_data/save_data_interface.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "core/utils/shared_systems.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/transform.h"
#include "platform/storage/key_value_store.h"
#include "platform/device/native_plugins.h"
#include "platform/reset_hooks.h"

namespace SVCore {

namespace {

// The modules of the higher layers (analytics, consent, advertising,
// cross-promotion, store), as those layers registered them with the facade;
// none while a module is missing or gone. Each pointer is used for the
// current call only.
IAnalyticsHandler* AnalyticsHandler() {
    auto* access = Kestrun::Analytics();
    return access ? access->GetAnalyticsHandler() : nullptr;
}
IAnalyticsManager* AnalyticsManager() {
    auto* access = Kestrun::Analytics();
    return access ? access->GetAnalyticsManager() : nullptr;
}
IAdsManager* AdsManager() {
    auto* access = Kestrun::Ads();
    return access ? access->GetAdsManager() : nullptr;
}
IGDPRManager* GDPRManager() {
    auto* access = Kestrun::GDPR();
    return access ? access->GetGDPRManager() : nullptr;
}
IMarketManager* MarketManager() {
    auto* access = Kestrun::Market();
    return access ? access->GetMarketManager() : nullptr;
}

}  // namespace

Engine::Ref<Bootstrap> Bootstrap::s_instance;
// Start-up reads each factory once, so one installed after Awake has no effect on the running
// instance.
Bootstrap::ServerModuleFactory Bootstrap::s_serverModuleFactory;
Bootstrap::GameSettingsModuleFactory Bootstrap::s_gameSettingsModuleFactory;
Bootstrap::AnalyticsModuleFactory Bootstrap::s_analyticsModuleFactory;
Bootstrap::GDPRModuleFactory Bootstrap::s_gdprModuleFactory;
Bootstrap::MarketModuleFactory Bootstrap::s_marketModuleFactory;

Bootstrap::Bootstrap() = default;
// Defined here because the header only forward-declares several module types, and destroying a
// unique_ptr needs the complete type.
Bootstrap::~Bootstrap() = default;

void Bootstrap::SetSaveDataInterface(Interface::SaveDataInterface* saveDataInterface) {
    m_saveDataInterface = Engine::Ref<Interface::SaveDataInterface>(saveDataInterface);
}

// Replaces the earlier list. The entries are held as handles, so an object destroyed before
// start-up ends is skipped when the list is activated.
void Bootstrap::SetSceneExecutionOrder(std::vector<Engine::GameObject*> order) {
    m_sceneExecutionOrder.clear();
    for (auto* go : order) m_sceneExecutionOrder.emplace_back(go);
}

// Clears the handle but does not destroy the component. An instance still alive then fails the
// `s_instance.Get() != this` test and ignores start, pause and quit, while the next Bootstrap to
// wake can take over and run its own start-up.
void Bootstrap::ResetStatics() {
    s_instance.Reset();
    s_serverModuleFactory = nullptr;
    s_gameSettingsModuleFactory = nullptr;
    s_analyticsModuleFactory = nullptr;
    s_gdprModuleFactory = nullptr;
    s_marketModuleFactory = nullptr;
}

// An empty function counts as no factory, because the matching Init step tests it before the call.
// The same holds for the other four setters.
void Bootstrap::SetServerModuleFactory(ServerModuleFactory factory) { s_serverModuleFactory = std::move(factory); }

void Bootstrap::SetGameSettingsModuleFactory(GameSettingsModuleFactory factory) {
    s_gameSettingsModuleFactory = std::move(factory);
}

void Bootstrap::SetAnalyticsModuleFactory(AnalyticsModuleFactory factory) {
    s_analyticsModuleFactory = std::move(factory);
}

void Bootstrap::SetGDPRModuleFactory(GDPRModuleFactory factory) { s_gdprModuleFactory = std::move(factory); }
void Bootstrap::SetMarketModuleFactory(MarketModuleFactory factory) { s_marketModuleFactory = std::move(factory); }

// A key that is absent leaves its handle as it was, none on a new component. The values must be in
// place before Awake, since the start-up sequence reads them from there.
void Bootstrap::RegisterComponentType() {
    Engine::ComponentRegistry::Register<Bootstrap>(
        Engine::TypeName<Bootstrap>(),
        [](Bootstrap& b, const nlohmann::json& fields, const Engine::PrefabContext& ctx) {
            if (fields.contains("coreUIInterface"))
                b.SetCoreUIInterface(ctx.ResolveComponent<UI::CoreUIInterface>(fields["coreUIInterface"]));
            if (fields.contains("inputInterface"))
                b.SetInputInterface(ctx.ResolveComponent<Input::CoreInputInterface>(fields["inputInterface"]));
            if (fields.contains("audioInterface"))
                b.SetAudioInterface(ctx.ResolveComponent<SVAudio::AudioInterface>(fields["audioInterface"]));
            if (fields.contains("saveDataInterface"))
                b.SetSaveDataInterface(ctx.ResolveComponent<Interface::SaveDataInterface>(fields["saveDataInterface"]));
            if (fields.contains("serverInterface"))
                b.m_serverInterface = ctx.ResolveComponent<Engine::Component>(fields["serverInterface"]);
            if (fields.contains("gameSettingsInterface"))
                b.m_gameSettingsInterface = ctx.ResolveComponent<Engine::Component>(fields["gameSettingsInterface"]);
            if (fields.contains("gdprInterface"))
                b.m_gdprInterface = ctx.ResolveComponent<Engine::Component>(fields["gdprInterface"]);
            if (fields.contains("marketInterface"))
                b.m_marketInterface = ctx.ResolveComponent<Engine::Component>(fields["marketInterface"]);
            // A value that is not an array is ignored. For an array the entry order is kept, as it
            // becomes the activation order.
            if (fields.contains("sceneExecutionOrder") && fields["sceneExecutionOrder"].is_array()) {
                std::vector<Engine::GameObject*> order;
                for (const auto& entry : fields["sceneExecutionOrder"]) order.push_back(ctx.ResolveObject(entry));
                b.SetSceneExecutionOrder(std::move(order));
            }
        });
}

// ---- single instance and start-up ----

void Bootstrap::Awake() {
    // The handle tests false once the engine has destroyed the old instance, so a new copy can
    // then take its place. While one is alive, a later copy returns before it builds or registers
    // a module.
    if (s_instance && s_instance.Get() != this) {
        // A later copy (the boot scene loaded again): its object goes at the end of the frame.
        Engine::Destroy(GetGameObject());
        return;
    }
    // Set before the sequence runs, so module code that asks for Instance() during start-up
    // already finds this object.
    s_instance = Engine::Ref<Bootstrap>(this);
    Engine::DontDestroyOnLoad(GetGameObject());
    RunStartupSequence();
}

void Bootstrap::OnDestroy() {
    // A discarded copy also ends up here; it must not clear the live instance's handle, and it
    // never subscribed to the warning.
    if (s_instance.Get() != this) return;
    AppDelegateBlarevox::ReceivedMemoryWarning.Unsubscribe(this, &Bootstrap::HandleRecievedMemoryWarning);
    s_instance.Reset();
}

// The order carries dependencies: analytics asks the server for the saved player id, notifications
// wait for texts and settings, and the cross links need the modules registered before them. Moving
// a step up can make it find none, which several steps accept without a word.
void Bootstrap::RunStartupSequence() {
    if (m_ranStartup) return;
    // Set before the first step, so a call made from inside a step returns at once instead of
    // building everything twice.
    m_ranStartup = true;
    InitDebugger();
    InitCore();
    InitServer();
    InitLocalisation();
    InitGameSettings();
    // Once the texts and the settings are ready, nothing scheduled by an
    // earlier run is left.
    InitLocalPushNotification();
    InitAnalytics();
    InitGDPR();
    // The ads, cross-promotion and rating modules belong to higher layers,
    // which register them with the facade; the cross links, start actions
    // and fan-outs reach them there.
    InitMarket();
    InitAudio();
    InitHaptics();
    // The links are made once, from what the facade holds at this moment; a module registered
    // later is not linked by this code.
    SetCrossLinks();
    InitSceneExecutionOrder();
}

void Bootstrap::SetCrossLinks() {
    // Each link only between modules that exist.
    IGDPRManager* consent = GDPRManager();
    if (consent) {
        if (IAdsManager* ads = AdsManager()) ads->SetGDPRManager(consent);
        if (m_server) m_server->SetGDPRManager(consent);
    }
    // Comes after the consent manager is handed over, so the first interstitial is requested with
    // that manager already set.
    if (IAdsManager* ads = AdsManager()) ads->LoadInterstitial();
    if (IAnalyticsHandler* analytics = AnalyticsHandler())
        if (IMarketManager* market = MarketManager()) market->SetAnalyticsHandler(analytics);
}

void Bootstrap::InitDebugger() {
    // The framework's log categories, before any module exists.
    Debugging::Debugger::Init(static_cast<int32_t>(Utils::SharedSystems::Systems::MAX_SYSTEMS));
    m_startedModules.push_back("Debugger");
}

// The facade call comes last because it passes on what the earlier steps built. InitCoreUI must
// precede InitNetworkManager, which takes the UI pointer, and InitSaveData supplies both the save
// data and the statistics manager.
void Bootstrap::InitCore() {
    InitSaveData();
    InitAppDelegateBlarevox();
    InitDeviceSettingsManager();
    InitCoreUI();
    InitInput();
    InitNetworkManager();
    CreateLocalPushNotification();
    Kestrun::InitialiseCoreKestrun(m_saveDataManager.get(), m_useStatsManager.get(), m_deviceSettingsManager,
                                   m_coreUI.get(), m_inputController, m_localPushNotification.get(),
                                   m_networkSettingsManager.get());
    m_startedModules.push_back("CoreAccess");
}

void Bootstrap::InitCoreUI() {
    m_coreUI = std::make_unique<UI::CoreUI>();
    // The configured interface (templates and canvas), kept as the delegate.
    m_coreUI->Initialise(m_coreUIInterface.Get());
    // Use statistics name the pop-up and screen on top of the core canvas.
    Stats::UseStatsManager::SetCanvasSource([coreUI = ModuleHandle<UI::CoreUI>(m_coreUI.get())]() -> Engine::Transform* {
        UI::CoreUI* ui = coreUI.Get();
        Engine::Canvas* canvas = ui ? ui->GetCanvas() : nullptr;
        return canvas ? canvas->GetTransform() : nullptr;
    });
    m_startedModules.push_back("CoreUI");
}

void Bootstrap::InitInput() {
    // The device's back key reaches the pop-ups with or without the gate.
    GetGameObject()->AddComponent<Input::SystemBackKey>();
    // Without its interface there is no input gate, and the facade's finger
    // queries answer false.
    Input::CoreInputInterface* inputInterface = m_inputInterface.Get();
    // Returning here leaves m_inputController as none, and InitCore passes that none on to the
    // facade.
    if (!inputInterface) return;
    Engine::GameObject* go = CreatePersistentObject("SVInputController", false);
    auto* controller = go->AddComponent<Input::SVInputController>();
    controller->Initialise(inputInterface);
    m_inputController = controller;
    m_startedModules.push_back("SVInputController");
}

void Bootstrap::InitNetworkManager() {
    m_networkSettingsManager = std::make_unique<Network::NetworkSettingsManager>();
    // Takes the pointer as it is now, so the core UI must already exist.
    m_networkSettingsManager->Initialise(m_coreUI.get());
    m_startedModules.push_back("NetworkSettingsManager");
}

// Creation is split from initialisation: the facade needs the object during InitCore, but its
// Initialise has to wait until the texts and game settings are up.
void Bootstrap::CreateLocalPushNotification() {
    m_localPushNotification = std::make_unique<Notifications::LocalPushNotification>();
    m_startedModules.push_back("LocalPushNotification");
}

// Does not test the pointer; CreateLocalPushNotification must have run, as it does inside
// InitCore.
void Bootstrap::InitLocalPushNotification() { m_localPushNotification->Initialise(); }

// Without a factory, or when the factory returns none, the facade is not told and the name stays
// off the started list. The server and consent steps follow the same pattern.
void Bootstrap::InitGameSettings() {
    if (!s_gameSettingsModuleFactory) return;
    m_gameSettingsManager = s_gameSettingsModuleFactory(m_gameSettingsInterface.Get());
    if (!m_gameSettingsManager) return;
    Kestrun::InitialiseGameSettingsKestrun(m_gameSettingsManager.get());
    m_startedModules.push_back("GameSettingsManager");
}

void Bootstrap::InitAnalytics() {
    if (!s_analyticsModuleFactory) return;
    // The player id the back-end client saved, none on a first run.
    std::optional<std::string> savedPlayerId;
    // An empty id is turned into no value, so the factory can tell a first run from a known player
    // without testing for an empty string.
    if (m_server)
        if (std::string id = m_server->GetPlayerID(); !id.empty()) savedPlayerId = std::move(id);
    AnalyticsModules modules = s_analyticsModuleFactory(savedPlayerId);
    m_analyticsHandler = std::move(modules.handler);
    m_analyticsManager = std::move(modules.manager);
    // One module is enough to register: with a handler but no manager, the facade gets the handler
    // and a null manager, and only "AnalyticsHandler" is listed.
    if (!m_analyticsHandler && !m_analyticsManager) return;
    Kestrun::InitialiseAnalyticsKestrun(m_analyticsHandler.get(), m_analyticsManager.get());
    if (m_analyticsHandler) m_startedModules.push_back("AnalyticsHandler");
    if (m_analyticsManager) m_startedModules.push_back("AnalyticsManager");
}

void Bootstrap::InitGDPR() {
    if (!s_gdprModuleFactory) return;
    m_gdprManager = s_gdprModuleFactory(m_gdprInterface.Get());
    if (!m_gdprManager) return;
    // Registration follows the factory's return, unlike the store's below, so code that runs
    // inside the factory must not count on finding this module through the facade.
    Kestrun::InitialiseGDPRKestrun(m_gdprManager.get());
    m_startedModules.push_back("GDPRManager");
}

void Bootstrap::InitMarket() {
    if (!s_marketModuleFactory) return;
    // The facade knows the store before it starts.
    m_marketManager = s_marketModuleFactory(m_marketInterface.Get(), [this](IMarketManager* market) {
        Kestrun::InitialiseMarketKestrun(market);
        m_startedModules.push_back("MarketAccess");
    });
    if (m_marketManager) m_startedModules.push_back("MarketManager");
}

void Bootstrap::InitLocalisation() {
    m_textManager = std::make_unique<SVLocalisation::Localisation::TextManager>();
    m_textManager->Initialise();
    Kestrun::InitialiseLocalisationKestrun(m_textManager.get());
    m_startedModules.push_back("TextManager");
}

void Bootstrap::InitSaveData() {
    m_saveDataManager = std::make_unique<SaveData::SaveDataManager>();
    m_saveDataManager->Initialise(m_saveDataInterface.Get());
    m_startedModules.push_back("SaveDataManager");
    m_useStatsManager = std::make_unique<Stats::UseStatsManager>();
    // Works on the save data manager by reference, so that one must be built first. The header
    // declares it first too, which makes it the later of the two to be destroyed.
    m_useStatsManager->Initialise(*m_saveDataManager);
    m_startedModules.push_back("UseStatsManager");
}

// With the flag set, the new object becomes a sibling of the bootstrap, not its child. If the
// bootstrap has no parent, the object is a root after all; that is why the test below looks at the
// parent and not at the flag.
Engine::GameObject* Bootstrap::CreatePersistentObject(const std::string& name, bool underBootstrapParent) {
    Engine::Transform* parent = nullptr;
    if (underBootstrapParent) parent = GetTransform()->Parent();
    Engine::GameObject* go = Engine::GameObject::Create(name, parent);
    // Only a root object can be kept across scene loads; a child rides along
    // with its persistent root.
    if (parent == nullptr) Engine::DontDestroyOnLoad(go);
    return go;
}

void Bootstrap::InitAppDelegateBlarevox() {
    Engine::GameObject* go = CreatePersistentObject(AppDelegateBlarevox::OBJECT_NAME, false);
    auto* receiver = go->AddComponent<AppDelegateBlarevox>();
    m_appDelegateBlarevox = Engine::Ref<AppDelegateBlarevox>(receiver);
    receiver->SetReadyForMessages();
    // The event is static and can outlive this component; OnDestroy removes this same pair of
    // object and method.
    AppDelegateBlarevox::ReceivedMemoryWarning.Subscribe(this, &Bootstrap::HandleRecievedMemoryWarning);
    m_startedModules.push_back("AppDelegateBlarevox");
}

void Bootstrap::InitDeviceSettingsManager() {
    Engine::GameObject* go = CreatePersistentObject(DeviceSettingsManager::OBJECT_NAME, true);
    m_deviceSettingsManager = Engine::Ref<DeviceSettingsManager>(go->AddComponent<DeviceSettingsManager>());
    m_startedModules.push_back("DeviceSettingsManager");
}

void Bootstrap::InitServer() {
    if (!s_serverModuleFactory) return;
    // The configuration component may be none, and the factory has to accept that.
    m_server = s_serverModuleFactory(m_serverInterface.Get());
    if (!m_server) return;
    Kestrun::InitialiseServerKestrun(m_server.get());
    // The back-end module is built as the client A/B system, the queue and
    // the player handler, in that order.
    m_startedModules.insert(m_startedModules.end(), {"ClientABTestSystem", "Server", "PlayerHandler"});
}

void Bootstrap::InitAudio() {
    m_audioManager = std::make_unique<SVAudio::AudioManager>();
    // The configured interface supplies the mixer, its snapshots and the sounds.
    m_audioManager->Initialise(m_audioInterface.Get());
    Kestrun::InitialiseAudioKestrun(m_audioManager.get());
    m_startedModules.push_back("AudioManager");
}

void Bootstrap::InitHaptics() {
    Engine::GameObject* go = CreatePersistentObject("Haptics", true);
    auto* haptics = go->AddComponent<SVHaptics::Haptics::HapticsManager>();
    haptics->Initialise();
    // Held as a handle, not owned: the component belongs to the engine's object and goes away with
    // it.
    m_hapticsManager = haptics;
    Kestrun::InitialiseHapticsKestrun(m_hapticsManager);
    m_startedModules.push_back("HapticsManager");
}

// Runs last, so code that these objects execute on activation finds the modules already
// registered. Destroyed entries are passed over and the rest keep their order.
void Bootstrap::InitSceneExecutionOrder() {
    for (auto& entry : m_sceneExecutionOrder)
        if (Engine::GameObject* go = entry.Get()) go->SetActive(true);
}

// ---- start actions ----

void Bootstrap::Start() {
    // A duplicate lives until the end of the frame, so its Start may still be called; without this
    // test the boot offers could appear twice.
    if (s_instance.Get() != this) return;
    if (auto* crossPromotion = Kestrun::CrossPromotion()) crossPromotion->TryShowCrossPromotionBootInterstitial();
    if (IMarketManager* market = MarketManager()) market->TryShowBootSubscriptionPopUp();
    AskAndroidPermissions();
}

// Leads to at most one request for as long as the stored key survives, whatever the player
// answers.
void Bootstrap::AskAndroidPermissions() {
    auto& store = Platform::KeyValueStore::Default();
    if (store.GetInt(PERMISSIONS_ASKED_KEY, 0) != 0) return;
    if (auto* dsm = m_deviceSettingsManager.Get())
        if (dsm->Settings().HasStoragePermission()) return;
    // Written before the request and also when the system check below finds the permission
    // granted; from then on the first test ends this method.
    store.SetInt(PERMISSIONS_ASKED_KEY, 1);
    if (!Platform::DevicePermissions::HasPermission(STORAGE_PERMISSION))
        Platform::DevicePermissions::RequestPermission(STORAGE_PERMISSION);
}

void Bootstrap::HandleRecievedMemoryWarning() { Engine::Resources::UnloadUnusedAssets(); }

// ---- pause, resume and quit ----

void Bootstrap::KeepFanOut(FanOut fanOut) {
    // Makes room before adding: with 16 records kept, the oldest goes and the new one brings the
    // count back to 16. Erasing from the front moves the rest, which is cheap at this size.
    if (m_fanOuts.size() >= MAX_FAN_OUTS_KEPT) m_fanOuts.erase(m_fanOuts.begin());
    m_fanOuts.push_back(std::move(fanOut));
}

// The save data manager must exist; both callers test it first.
void Bootstrap::WriteSaveData() {
    // Every dirty bucket, then a flush of the key-value store (a failed flush
    // is logged and the changes stay pending for the next one), then its log
    // into the main file: the app may be killed while paused or after quit.
    m_saveDataManager->SaveAndCheckpoint();
}

// Modules are looked up again at each step, because an earlier step or listener may have removed
// one. The record is built locally and stored at the end, so a fan-out started by a listener is
// stored ahead of the one that was under way.
void Bootstrap::OnApplicationPause(bool paused) {
    if (s_instance.Get() != this) return;
    FanOut fanOut{paused ? "pause" : "resume", {}};
    std::vector<std::string>& ran = fanOut.steps;
    if (IAnalyticsManager* records = AnalyticsManager()) {
        records->AppSuspendHasBegun(paused);
        ran.push_back("AnalyticsManager.AppSuspendHasBegun");
    }
    Events::CoreEvents::SendHighPriorityOnApplicationPauseEvent(paused);
    ran.push_back("CoreEvents.highPriorityOnApplicationPause");
    if (m_useStatsManager) {
        m_useStatsManager->DoOnApplicationPause(paused);
        ran.push_back("UseStatsManager.DoOnApplicationPause");
    }
    if (IAnalyticsHandler* events = AnalyticsHandler()) {
        events->DoOnApplicationPause(paused);
        ran.push_back("AnalyticsHandler.DoOnApplicationPause");
    }
    if (IAnalyticsManager* records = AnalyticsManager()) {
        records->DoOnApplicationPause(paused);
        ran.push_back("AnalyticsManager.DoOnApplicationPause");
    }
    // Only a pause writes; on resume the step is skipped and not listed. Data that the steps above
    // changed is included in this write, while changes made by the steps below come after it.
    if (paused && m_saveDataManager) {
        WriteSaveData();
        ran.push_back("SaveDataManager.SaveToDisk");
    }
    // The ads module is a component: its handle reads as none once destroyed.
    if (IAdsManager* ads = AdsManager()) {
        ads->DoOnApplicationPause(paused);
        ran.push_back("AdsManager.DoOnApplicationPause");
    }
    if (IGDPRManager* consent = GDPRManager()) {
        consent->DoOnApplicationPause(paused);
        ran.push_back("GDPRManager.DoOnApplicationPause");
    }
    if (m_server) {
        m_server->DoOnApplicationPause(paused);
        ran.push_back("Server.DoOnApplicationPause");
    }
    if (m_localPushNotification) {
        m_localPushNotification->DoOnApplicationPause(paused);
        ran.push_back("LocalPushNotification.DoOnApplicationPause");
    }
    // Low-priority listeners come after the modules, so they see the state those have already
    // updated for the pause or resume.
    Events::CoreEvents::SendLowPriorityOnApplicationPauseEvent(paused);
    ran.push_back("CoreEvents.lowPriorityOnApplicationPause");
    KeepFanOut(std::move(fanOut));
}

void Bootstrap::OnApplicationQuit() {
    if (s_instance.Get() != this) return;
    // Use statistics, the ads module, the consent module and local
    // notifications are not told about quitting.
    FanOut fanOut{"quit", {}};
    std::vector<std::string>& ran = fanOut.steps;
    if (IAnalyticsManager* records = AnalyticsManager()) {
        // Quitting counts as the start of a suspend, hence the fixed true.
        records->AppSuspendHasBegun(true);
        ran.push_back("AnalyticsManager.AppSuspendHasBegun");
    }
    Events::CoreEvents::SendHighPriorityOnApplicationQuitEvent();
    ran.push_back("CoreEvents.highPriorityOnApplicationQuit");
    // In the quit order the save follows the high-priority listeners and precedes the analytics
    // and server steps, so whatever must be in this write has to be set by then.
    if (m_saveDataManager) {
        WriteSaveData();
        ran.push_back("SaveDataManager.SaveToDisk");
    }
    if (IAnalyticsHandler* events = AnalyticsHandler()) {
        events->DoOnApplicationQuit();
        ran.push_back("AnalyticsHandler.DoOnApplicationQuit");
    }
    if (IAnalyticsManager* records = AnalyticsManager()) {
        records->DoOnApplicationQuit();
        ran.push_back("AnalyticsManager.DoOnApplicationQuit");
    }
    if (m_server) {
        m_server->DoOnApplicationQuit();
        ran.push_back("Server.DoOnApplicationQuit");
    }
    // Sent after the save and the module steps, so a listener that needs its data in the quit
    // write belongs on the high-priority event.
    Events::CoreEvents::SendLowPriorityOnApplicationQuitEvent();
    ran.push_back("CoreEvents.lowPriorityOnApplicationQuit");
    KeepFanOut(std::move(fanOut));
}

}  // namespace SVCore

namespace {
// The variable exists so that its initialiser runs while the program loads and adds ResetStatics
// to the service-scope hooks; nothing reads its value, hence the attribute.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVCore::Bootstrap::ResetStatics);
}  // namespace
