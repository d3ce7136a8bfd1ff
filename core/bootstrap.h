#pragma once
// Bootstrap: the component on the boot scene that brings the service layer up
// in a fixed order before any game object runs, registers every module with
// the facade, and then activates the game's scene objects in their configured
// order. It keeps a single instance across scene loads and fans the
// application's pause, resume and quit out to the modules in a fixed order.
//
// The modules of the higher layers (analytics, consent, advertising,
// cross-promotion, store, rating) are built by those layers and registered
// with the facade; the bootstrap reaches them only through the facade's
// access objects, so every cross link, start action and fan-out step of a
// missing (or destroyed) module is skipped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/haptics/haptics_manager.h"
#include "core/input/core_input_interface.h"
#include "core/input/sv_input_controller.h"
#include "core/localisation/text_manager.h"
#include "core/network/network_settings_manager.h"
#include "core/notifications/local_push_notification.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace SVCore {

namespace SaveData {
class SaveDataManager;
}
namespace Interface {
class SaveDataInterface;
}
namespace Stats {
class UseStatsManager;
}
class AppDelegateBlarevox;
class DeviceSettingsManager;
class IServerModule;
class IGameSettingsModule;
class IAnalyticsHandler;
class IAnalyticsManager;
class IGDPRManager;
class IMarketManager;

class Bootstrap : public Engine::Component {
public:
    Bootstrap();
    ~Bootstrap() override;

    // Configuration, set from the boot scene. Each module is given its
    // interface as configured, present or not; only the input gate is left
    // out without its interface.
    void SetCoreUIInterface(UI::CoreUIInterface* coreUIInterface) { m_coreUIInterface = coreUIInterface; }
    void SetInputInterface(Input::CoreInputInterface* inputInterface) { m_inputInterface = inputInterface; }
    void SetSaveDataInterface(Interface::SaveDataInterface* saveDataInterface);
    void SetAudioInterface(SVAudio::AudioInterface* audioInterface) { m_audioInterface = audioInterface; }
    void SetSceneExecutionOrder(std::vector<Engine::GameObject*> order);
    // The back-end client's configuration component (the server interface).
    void SetServerInterface(Engine::Component* serverInterface) { m_serverInterface = serverInterface; }

    // Builds the back-end client from its configuration component (which may
    // be none). The back-end layer installs it; without one the start-up
    // sequence has no back-end client. Cleared by ResetStatics.
    using ServerModuleFactory = std::function<std::unique_ptr<IServerModule>(Engine::Component* serverInterface)>;
    static void SetServerModuleFactory(ServerModuleFactory factory);
    // The settings manager's configuration component (the settings interface).
    void SetGameSettingsInterface(Engine::Component* gameSettingsInterface) {
        m_gameSettingsInterface = gameSettingsInterface;
    }
    // Builds the settings manager from its configuration component (which may
    // be none). The settings layer installs it; without one the start-up
    // sequence has no settings manager. Cleared by ResetStatics.
    using GameSettingsModuleFactory =
        std::function<std::unique_ptr<IGameSettingsModule>(Engine::Component* gameSettingsInterface)>;
    static void SetGameSettingsModuleFactory(GameSettingsModuleFactory factory);

    // The analytics modules, both started: the named-event router and the
    // schema-record manager (either may be none).
    struct AnalyticsModules {
        std::unique_ptr<IAnalyticsHandler> handler;
        std::unique_ptr<IAnalyticsManager> manager;
    };
    // Builds and starts the analytics modules: the router with the saved
    // back-end player id (none when there is none yet), then the manager. The
    // analytics layer installs it; without one the start-up sequence has no
    // analytics modules. Cleared by ResetStatics.
    using AnalyticsModuleFactory = std::function<AnalyticsModules(const std::optional<std::string>& savedPlayerId)>;
    static void SetAnalyticsModuleFactory(AnalyticsModuleFactory factory);

    // The consent module's configuration component (the consent interface).
    void SetGDPRInterface(Engine::Component* gdprInterface) { m_gdprInterface = gdprInterface; }
    // Builds and initialises the consent module from its configuration
    // component (which may be none); it may show the consent pop-up at once.
    // The analytics layer installs it; without one the start-up sequence has
    // no consent module. Cleared by ResetStatics.
    using GDPRModuleFactory = std::function<std::unique_ptr<IGDPRManager>(Engine::Component* gdprInterface)>;
    static void SetGDPRModuleFactory(GDPRModuleFactory factory);
    // The store's configuration component (the market interface).
    void SetMarketInterface(Engine::Component* marketInterface) { m_marketInterface = marketInterface; }
    // Builds the store from its configuration component (which may be none):
    // makes it, hands it to `registerModule` (the facade's registration),
    // then starts it. The store layer installs it; without one the start-up
    // sequence has no store. Cleared by ResetStatics.
    using RegisterMarket = std::function<void(IMarketManager*)>;
    using MarketModuleFactory =
        std::function<std::unique_ptr<IMarketManager>(Engine::Component* marketInterface, const RegisterMarket& registerModule)>;
    static void SetMarketModuleFactory(MarketModuleFactory factory);

    // The live instance, or nullptr.
    static Bootstrap* Instance() { return s_instance.Get(); }
    // Names of the modules built by the start-up sequence, in build order.
    const std::vector<std::string>& StartedModules() const { return m_startedModules; }

    // One pause, resume or quit fan-out: the steps that ran, in order (a
    // step whose module is missing is not listed).
    struct FanOut {
        std::string name;  // "pause", "resume" or "quit"
        std::vector<std::string> steps;
    };
    // The latest fan-outs, oldest first; at most MAX_FAN_OUTS_KEPT.
    const std::vector<FanOut>& FanOuts() const { return m_fanOuts; }
    static constexpr size_t MAX_FAN_OUTS_KEPT = 16;

    SaveData::SaveDataManager* GetSaveDataManager() const { return m_saveDataManager.get(); }
    Stats::UseStatsManager* GetUseStatsManager() const { return m_useStatsManager.get(); }
    IServerModule* GetServerModule() const { return m_server.get(); }
    IGameSettingsModule* GetGameSettingsModule() const { return m_gameSettingsManager.get(); }
    SVAudio::AudioManager* GetAudioManager() const { return m_audioManager.get(); }

    // Key in the plain key-value store recording that storage permission was asked.
    static constexpr const char* PERMISSIONS_ASKED_KEY = "permissions_asked";
    static constexpr const char* STORAGE_PERMISSION = "android.permission.WRITE_EXTERNAL_STORAGE";

    // Registers the component with the engine's component registry (for scenes).
    static void RegisterComponentType();
    // Drops class-wide state (tests).
    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void RunStartupSequence();
    void InitDebugger();
    void InitCore();
    void InitSaveData();
    void InitAppDelegateBlarevox();
    void InitDeviceSettingsManager();
    void InitServer();
    void InitCoreUI();
    void InitInput();
    void InitLocalisation();
    void InitGameSettings();
    void CreateLocalPushNotification();
    void InitLocalPushNotification();
    void InitAnalytics();
    void InitGDPR();
    void InitMarket();
    void InitNetworkManager();
    void InitAudio();
    void InitHaptics();
    void SetCrossLinks();
    void InitSceneExecutionOrder();
    void AskAndroidPermissions();
    // Keeps a finished fan-out (a listener may start another meanwhile).
    void KeepFanOut(FanOut fanOut);
    void HandleRecievedMemoryWarning();
    void WriteSaveData();
    Engine::GameObject* CreatePersistentObject(const std::string& name, bool underBootstrapParent);

    // Configuration: components of the boot scene, held as handles that read
    // as none once the engine destroyed them.
    Engine::Ref<UI::CoreUIInterface> m_coreUIInterface;
    Engine::Ref<Input::CoreInputInterface> m_inputInterface;
    Engine::Ref<Engine::Component> m_serverInterface;
    Engine::Ref<Interface::SaveDataInterface> m_saveDataInterface;
    Engine::Ref<SVAudio::AudioInterface> m_audioInterface;
    // A component of the boot scene; reads as none once destroyed.
    Engine::Ref<Engine::Component> m_gameSettingsInterface;
    // A component of the boot scene; reads as none once destroyed.
    Engine::Ref<Engine::Component> m_gdprInterface;
    Engine::Ref<Engine::Component> m_marketInterface;
    std::vector<Engine::Ref<Engine::GameObject>> m_sceneExecutionOrder;

    // Modules, kept for the whole run.
    std::unique_ptr<SaveData::SaveDataManager> m_saveDataManager;
    std::unique_ptr<Stats::UseStatsManager> m_useStatsManager;
    Engine::Ref<AppDelegateBlarevox> m_appDelegateBlarevox;
    Engine::Ref<DeviceSettingsManager> m_deviceSettingsManager;
    std::unique_ptr<IServerModule> m_server;
    std::unique_ptr<UI::CoreUI> m_coreUI;
    Engine::Ref<Input::SVInputController> m_inputController;
    std::unique_ptr<SVLocalisation::Localisation::TextManager> m_textManager;
    std::unique_ptr<Notifications::LocalPushNotification> m_localPushNotification;
    std::unique_ptr<Network::NetworkSettingsManager> m_networkSettingsManager;
    std::unique_ptr<IGameSettingsModule> m_gameSettingsManager;
    std::unique_ptr<IAnalyticsHandler> m_analyticsHandler;
    std::unique_ptr<IAnalyticsManager> m_analyticsManager;
    std::unique_ptr<IGDPRManager> m_gdprManager;
    // Destroyed before the analytics, settings and back-end modules it uses.
    std::unique_ptr<IMarketManager> m_marketManager;
    std::unique_ptr<SVAudio::AudioManager> m_audioManager;
    // A component on the persistent "Haptics" object; none once the engine destroyed it.
    Engine::Ref<SVHaptics::Haptics::HapticsManager> m_hapticsManager;

    std::vector<std::string> m_startedModules;
    std::vector<FanOut> m_fanOuts;
    bool m_ranStartup = false;

    static Engine::Ref<Bootstrap> s_instance;
    static ServerModuleFactory s_serverModuleFactory;
    static GameSettingsModuleFactory s_gameSettingsModuleFactory;
    static AnalyticsModuleFactory s_analyticsModuleFactory;
    static GDPRModuleFactory s_gdprModuleFactory;
    static MarketModuleFactory s_marketModuleFactory;
};

}  // namespace SVCore
