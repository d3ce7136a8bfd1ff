#pragma once
// Kestrun: the one door to the modules of the service layer. A lazily created
// object holding one access object per module; the start-up sequence registers
// each module once, and every access operation forwards to it, with a fixed
// answer for a missing module where the operation has one.
//
// Lifetime rule: the facade owns no module. Each access object holds its
// modules through handles (ModuleHandle, Engine::Ref) that read as none once
// the module is gone, so a module destroyed before the facade (its owner, the
// bootstrap, destroyed; a component destroyed by the engine) answers exactly
// as a module that was never registered. Registering a module pointer makes a
// handle from it; the module must derive from HandleTarget or be a component.

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/facade/audio_channel_ids.h"
#include "core/facade/haptic_burst_defaults.h"
#include "core/facade/haptic_type.h"
#include "core/facade/module_interfaces.h"
#include "core/handles/module_handle.h"
#include "core/save_data/save_data_manager.h"
#include "engine/ref.h"

namespace SVCore {
namespace Stats {
class UseStatsManager;
}
class DeviceSettingsManager;
}  // namespace SVCore
namespace SVAudio {
class AudioManager;
struct AudioSoundList;
struct AudioClipReference;
}  // namespace SVAudio
namespace SVHaptics::Haptics {
class HapticsManager;
}
namespace Engine {
class Canvas;
}
namespace SVCore {

class Kestrun {
public:
    class CoreAccess {
    public:
        CoreAccess(ModuleHandle<SaveData::SaveDataManager> saveDataManager,
                   ModuleHandle<Stats::UseStatsManager> useStatsManager,
                   Engine::Ref<DeviceSettingsManager> deviceSettingsManager,
                   ModuleHandle<ICoreUI> coreUI = {}, ModuleHandle<IInputController> inputController = {},
                   ModuleHandle<ILocalPushNotification> localPushNotification = {},
                   ModuleHandle<INetworkSettingsManager> networkSettingsManager = {});

        // None while there is no live use-statistics manager.
        Stats::UseStatsManager* GetUseStats() const { return m_useStatsManager.Get(); }

        int32_t GetInt(std::string_view bucketKey, int32_t defaultValue, std::string_view subKey = {}) const;
        void SetInt(std::string_view bucketKey, int32_t value, std::string_view subKey = {});
        int64_t GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey = {}) const;
        // Stored as the value's decimal text.
        void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
        std::optional<std::string> GetString(std::string_view bucketKey, std::optional<std::string_view> defaultValue,
                                             std::string_view subKey = {}) const;
        void SetString(std::string_view bucketKey, std::optional<std::string_view> value,
                       std::string_view subKey = {});
        bool GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey = {}) const;
        void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
        float GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey = {}) const;
        void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});

        template <class T>
        std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) const {
            auto* save = m_saveDataManager.Get();
            return save ? save->GetList<T>(bucketKey, subKey) : std::vector<T>{};
        }
        template <class T>
        void SetList(std::string_view bucketKey, const std::vector<T>& list, std::string_view subKey = {}) {
            if (auto* save = m_saveDataManager.Get()) save->SetList<T>(bucketKey, subKey, list);
        }
        template <class K, class V, class Map = std::map<K, V>>
        Map GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) const {
            auto* save = m_saveDataManager.Get();
            return save ? save->GetDictionary<K, V, Map>(bucketKey, subKey) : Map{};
        }
        template <class Map>
        void SetDictionary(std::string_view bucketKey, const Map& dict, std::string_view subKey = {}) {
            if (auto* save = m_saveDataManager.Get()) save->SetDictionary<Map>(bucketKey, subKey, dict);
        }

        void DeleteKey(std::string_view bucketKey, std::string_view subKey = {});
        // Writes every dirty bucket, then flushes the key-value store.
        void SaveBucketData();

        // None while there is no live device-settings manager.
        std::optional<std::string> DeviceGetLanguageCode() const;
        std::optional<std::string> DeviceGetRegion() const;

        // The core canvas that pop-ups are shown under; none without the core
        // user interface or its canvas.
        Engine::Canvas* GetCanvas() const;

        // Shows the core's information pop-up (a non-empty override replaces its
        // body); nothing without the core user interface.
        void ShowPopUpInfo(std::function<void()> closedCallback = {}, const std::string& overrideBodyText = "");
        // The connection check (see NetworkSettingsManager); play is allowed without it.
        bool CheckForConnectionToPlay(std::function<void()> closedCallback = {});
        // Whether the device is offline; without the connection module, the
        // platform's reachability answers.
        bool IsAirplaneMode() const;

        // Schedules a local notification; nothing without the scheduler.
        void CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                         const std::string& messageBody, const std::string& cancelKey);

        // Gated touches (see SVInputController); false without the controller.
        bool GetMouseButtonDown(int button) const;
        bool GetMouseButton(int button) const;
        bool GetMouseButtonUp(int button) const;

        // None once the module is gone.
        SaveData::SaveDataManager* GetSaveDataManager() const { return m_saveDataManager.Get(); }
        DeviceSettingsManager* GetDeviceSettingsManager() const { return m_deviceSettingsManager.Get(); }

    private:
        ModuleHandle<SaveData::SaveDataManager> m_saveDataManager;
        ModuleHandle<Stats::UseStatsManager> m_useStatsManager;
        Engine::Ref<DeviceSettingsManager> m_deviceSettingsManager;
        ModuleHandle<ICoreUI> m_coreUI;
        ModuleHandle<IInputController> m_inputController;
        ModuleHandle<ILocalPushNotification> m_localPushNotification;
        ModuleHandle<INetworkSettingsManager> m_networkSettingsManager;
    };

    class LocalisationAccess {
    public:
        explicit LocalisationAccess(ModuleHandle<ITextManager> textManager)
            : m_textManager(std::move(textManager)) {}
        // The text of the dotted key in the language in use; "-KEY NOT FOUND-"
        // for an unknown key or without the module.
        std::string GetLocalisedString(std::string_view key) const;

    private:
        ModuleHandle<ITextManager> m_textManager;
    };

    // Forwards to the named-event router and the schema-record manager.
    // Named events, progression events and SetPlayerID do nothing while the
    // router is missing. The record operations require the manager: while it
    // is missing they send nothing and answer the type's default (no record,
    // and -1, "no key", from AddEventWithKey).
    class AnalyticsAccess {
    public:
        using ProgressPhase = IAnalyticsHandler::ProgressPhase;
        using ProgressState = IAnalyticsHandler::ProgressState;

        AnalyticsAccess(ModuleHandle<IAnalyticsHandler> analyticsHandler,
                        ModuleHandle<IAnalyticsManager> analyticsManager)
            : m_analyticsHandler(std::move(analyticsHandler)), m_analyticsManager(std::move(analyticsManager)) {}

        void SendEvent(const std::string& eventName);
        void SendEvent(const std::string& eventName, const std::string& paramName, const Utils::JsonValue& paramVal);
        void SendEvent(const std::string& eventName, const std::vector<AnalyticsParam>& moreParams);
        void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                  ProgressState progressState, int32_t score = -1);
        void SetPlayerID(const std::string& playerID);
        void SendProductPurchasedEvent(double price, const std::string& currencyCode, const std::string& productCode,
                                       const std::string& transactionID, const std::string& receipt);

        // A closed record, sent at once as one complete record.
        void AddEvent(std::shared_ptr<SVAnalytics::ClosedSchema> record);
        template <class T>
            requires std::derived_from<T, SVAnalytics::ClosedSchema>
        void AddEvent(T record) {
            AddEvent(std::shared_ptr<SVAnalytics::ClosedSchema>(std::make_shared<T>(std::move(record))));
        }
        // An open record, kept open under its class until it is closed.
        void AddEvent(std::shared_ptr<SVAnalytics::OpenSchema> record);
        // An open record kept under the key answered (-1 while the manager is missing).
        int32_t AddEventWithKey(std::shared_ptr<SVAnalytics::OpenSchema> record);

        // The open record of class T, joined (made and kept) when none is
        // open; none while the manager is missing.
        template <class T>
        std::shared_ptr<T> GetOrJoinEvent() {
            auto* manager = m_analyticsManager.Get();
            return manager ? manager->GetOpenOrJoinEvent<T>() : nullptr;
        }
        template <class T>
        std::shared_ptr<T> GetOrJoinEventWithKey(int32_t key) {
            auto* manager = m_analyticsManager.Get();
            return manager ? manager->GetOpenOrJoinEventWithKey<T>(key) : nullptr;
        }
        // Sends and forgets the open record of class T (under the key).
        template <class T>
        void CloseEvent() {
            if (auto* manager = m_analyticsManager.Get()) manager->CloseOpenEvent<T>();
        }
        template <class T>
        void CloseEventWithKey(int32_t key) {
            if (auto* manager = m_analyticsManager.Get()) manager->CloseOpenEventWithKey<T>(key);
        }

        // None once the module is gone.
        IAnalyticsHandler* GetAnalyticsHandler() const { return m_analyticsHandler.Get(); }
        IAnalyticsManager* GetAnalyticsManager() const { return m_analyticsManager.Get(); }

    private:
        ModuleHandle<IAnalyticsHandler> m_analyticsHandler;
        ModuleHandle<IAnalyticsManager> m_analyticsManager;
    };

    // Forwards to the advertising module (a component: a destroyed one counts
    // as missing). While it is missing, nothing shows, the Can... questions
    // and IsAdShowing answer false, and no callback handed over is called.
    class AdsAccess {
    public:
        using VideoResult = IAdsManager::VideoResult;

        explicit AdsAccess(ModuleHandle<IAdsManager> adsManager) : m_adsManager(std::move(adsManager)) {}
        bool CanShowInterstitialAd(const std::string& location) const;
        void ShowInterstitialAd(const std::string& location, std::function<void()> interstitalFinished = {});
        bool CanShowRewardAd(const std::string& location) const;
        void ShowRewardAd(const std::string& location, std::function<void(VideoResult)> rewardAdFinished);
        void SetBannerAdsEnabled(bool enabled);
        void SetBannerSizeToRegular();
        void SetBannerSizeToRectangular();
        // Requires the module; false while it is missing.
        bool IsAdShowing() const;
        // None once the module is gone.
        IAdsManager* GetAdsManager() const { return m_adsManager.Get(); }

    private:
        ModuleHandle<IAdsManager> m_adsManager;
    };

    // Forwards to the store. Every operation requires it: while it is
    // missing the operations do nothing and answer the type's default (0,
    // false). The operations on product records stand on SVServer::MarketAccess.
    class MarketAccess {
    public:
        explicit MarketAccess(ModuleHandle<IMarketManager> marketManager)
            : m_marketManager(std::move(marketManager)) {}
        int32_t GetBalanceForCurrency(const std::string& currencyCode) const;
        void DoCurrencyTransaction(const std::string& currencyCode, int32_t amount, const std::string& description);
        bool HasPurchasedNoAds() const;
        bool HasPurchasedProductWithClientID(const std::string& clientID) const;
        bool ShowIAPS() const;
        void TryToShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups = true);
        bool TryShowGameSubscriptionPopUp();
        bool ShowUserRequestedSubscriptionFullScreenPopUp();
        bool GetSubscriptionsEnabled() const;
        bool GetSubscribed() const;
        // The store itself (for this call only), or none once it is gone.
        IMarketManager* GetMarketManager() const { return m_marketManager.Get(); }

    private:
        ModuleHandle<IMarketManager> m_marketManager;
    };

    // Forwards to the rating prompt; nothing while it is missing.
    class RatingAccess {
    public:
        explicit RatingAccess(ModuleHandle<IRatingsManager> ratingsManager)
            : m_ratingsManager(std::move(ratingsManager)) {}
        void TryShowRatingPopUp();

    private:
        ModuleHandle<IRatingsManager> m_ratingsManager;
    };

    // Forwards to the cross-promotion display. Every operation requires it:
    // while it is missing nothing shows and the answer is false.
    class CrossPromotionAccess {
    public:
        CrossPromotionAccess(ModuleHandle<ICrossPromotionManager> crossPromotionManager,
                             ModuleHandle<ICrossPromotionDisplay> crossPromotionDisplay)
            : m_crossPromotionManager(std::move(crossPromotionManager)),
              m_crossPromotionDisplay(std::move(crossPromotionDisplay)) {}
        // The ambient view under the container (the parent to show it under).
        bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform);
        // The boot interstitial, with no finished callback.
        bool TryShowCrossPromotionBootInterstitial();
        // None once the module is gone.
        ICrossPromotionManager* GetCrossPromotionManager() const { return m_crossPromotionManager.Get(); }

    private:
        ModuleHandle<ICrossPromotionManager> m_crossPromotionManager;
        ModuleHandle<ICrossPromotionDisplay> m_crossPromotionDisplay;
    };

    // Forwards to the consent module; nothing while it is missing.
    class GDPRAccess {
    public:
        explicit GDPRAccess(ModuleHandle<IGDPRManager> gdprManager) : m_gdprManager(std::move(gdprManager)) {}
        // Shows the consent pop-up when it is due.
        void CheckGPDR();
        // None once the module is gone.
        IGDPRManager* GetGDPRManager() const { return m_gdprManager.Get(); }

    private:
        ModuleHandle<IGDPRManager> m_gdprManager;
    };

    // Forwards to the audio module; every operation requires it (a missing
    // module plays nothing and answers false or none).
    class AudioAccess {
    public:
        explicit AudioAccess(ModuleHandle<SVAudio::AudioManager> audioManager)
            : m_audioManager(std::move(audioManager)) {}
        std::shared_ptr<const SVAudio::AudioSoundList> AudioSoundList() const;
        void PlaySFX(const SVAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                     bool looping = false, std::function<void()> callback = {},
                     int32_t channel = SVAudio::AudioChannelIds::CHANNEL_SFX, float pitch = 1.0f);
        void PlayMusic(const SVAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = true,
                       bool looping = false, std::function<void()> callback = {},
                       int32_t channel = SVAudio::AudioChannelIds::CHANNEL_MUSIC, float pitch = 1.0f);
        void PlayOneShotSFX(const SVAudio::AudioClipReference& clip, float volume = 1.0f,
                            int32_t channel = SVAudio::AudioChannelIds::CHANNEL_SFX, float pitch = 1.0f);
        void SetChannelVolume(int32_t channel, float volume);
        void SetChannelVolumeInTime(int32_t channel, float volume, float time);
        void Stop(int32_t channel);
        bool SFXEnabled() const;
        void SetSFXEnabled(bool value);
        bool MusicEnabled() const;
        void SetMusicEnabled(bool value);

    private:
        ModuleHandle<SVAudio::AudioManager> m_audioManager;
    };

    // Forwards to the haptics component; every operation requires it (a
    // missing or destroyed component does nothing and answers false).
    class HapticsAccess {
    public:
        using HapticType = SVHaptics::Haptics::HapticType;
        explicit HapticsAccess(Engine::Ref<SVHaptics::Haptics::HapticsManager> hapticsManager)
            : m_hapticsManager(std::move(hapticsManager)) {}
        void Trigger(HapticType hapticType);
        void TriggerBurst(int hapticBurstAmount = SVHaptics::Haptics::HapticBurstDefaults::AMOUNT,
                          float timeBetweenHapticsBurst = SVHaptics::Haptics::HapticBurstDefaults::SPACING,
                          HapticType hapticType = HapticType::MEDIUM, bool useRealTime = false);
        bool GetSupported() const;
        bool GetEnabled() const;
        void SetEnabled(bool enabled);

    private:
        Engine::Ref<SVHaptics::Haptics::HapticsManager> m_hapticsManager;
    };

    // Forwards to the back-end client; every operation requires it (a
    // missing or ended client answers false, empty texts and none).
    class ServerAccess {
    public:
        explicit ServerAccess(ModuleHandle<IServerModule> server) : m_server(std::move(server)) {}
        void WriteOutCache();
        bool GetHasAuthPlayer() const;
        std::string GetPlayerID() const;
        std::string GetInstallID() const;
        bool GetIsLiveEnvironment() const;
        std::optional<std::string> GetClientABGroupIDFromTestID(const std::string& testID) const;
        // The client itself (for this call only), or none once it is gone.
        IServerModule* GetServerModule() const { return m_server.Get(); }

    private:
        ModuleHandle<IServerModule> m_server;
    };

    // Reaches the settings manager; the settings layer's own access answers
    // the current document (none while the manager is missing).
    class GameSettingsAccess {
    public:
        explicit GameSettingsAccess(ModuleHandle<IGameSettingsModule> gameSettingsManager)
            : m_gameSettingsManager(std::move(gameSettingsManager)) {}
        // The manager itself (for this call only), or none once it is gone.
        IGameSettingsModule* GetGameSettingsModule() const { return m_gameSettingsManager.Get(); }

    private:
        ModuleHandle<IGameSettingsModule> m_gameSettingsManager;
    };

    // The facade object, created empty on first use.
    static Kestrun& Instance();

    // Access objects; none while their module is not registered.
    static CoreAccess* Core() { return Instance().m_coreAccess.get(); }
    static AnalyticsAccess* Analytics() { return Instance().m_analyticsAccess.get(); }
    static AdsAccess* Ads() { return Instance().m_adsAccess.get(); }
    static ServerAccess* Server() { return Instance().m_serverAccess.get(); }
    static LocalisationAccess* Localisation() { return Instance().m_localisationAccess.get(); }
    static GameSettingsAccess* GameSettings() { return Instance().m_gameSettingsAccess.get(); }
    static HapticsAccess* Haptics() { return Instance().m_hapticsAccess.get(); }
    static AudioAccess* Audio() { return Instance().m_audioAccess.get(); }
    static MarketAccess* Market() { return Instance().m_marketAccess.get(); }
    static RatingAccess* Rating() { return Instance().m_ratingAccess.get(); }
    static CrossPromotionAccess* CrossPromotion() { return Instance().m_crossPromotionAccess.get(); }
    static GDPRAccess* GDPR() { return Instance().m_gdprAccess.get(); }

    // Registration by the start-up sequence: only the first call of each kind counts.
    // Each module is given as itself (or nullptr) and held through a handle.
    static void InitialiseCoreKestrun(ModuleHandle<SaveData::SaveDataManager> saveDataManager,
                                      ModuleHandle<Stats::UseStatsManager> useStatsManager,
                                      Engine::Ref<DeviceSettingsManager> deviceSettingsManager,
                                      ModuleHandle<ICoreUI> coreUI = {},
                                      ModuleHandle<IInputController> inputController = {},
                                      ModuleHandle<ILocalPushNotification> localPushNotification = {},
                                      ModuleHandle<INetworkSettingsManager> networkSettingsManager = {});
    static void InitialiseAnalyticsKestrun(ModuleHandle<IAnalyticsHandler> analyticsHandler,
                                           ModuleHandle<IAnalyticsManager> analyticsManager = {});
    static void InitialiseMarketKestrun(ModuleHandle<IMarketManager> marketManager);
    static void InitialiseRatingKestrun(ModuleHandle<IRatingsManager> ratingsManager);
    static void InitialiseCrossPromotionKestrun(ModuleHandle<ICrossPromotionManager> crossPromotionManager,
                                                ModuleHandle<ICrossPromotionDisplay> crossPromotionDisplay);
    static void InitialiseGDPRKestrun(ModuleHandle<IGDPRManager> gdprManager);
    static void InitialiseAdsKestrun(ModuleHandle<IAdsManager> adsManager);
    static void InitialiseServerKestrun(ModuleHandle<IServerModule> server);
    static void InitialiseLocalisationKestrun(ModuleHandle<ITextManager> textManager);
    static void InitialiseGameSettingsKestrun(ModuleHandle<IGameSettingsModule> gameSettingsManager);
    static void InitialiseAudioKestrun(ModuleHandle<SVAudio::AudioManager> audioManager);
    static void InitialiseHapticsKestrun(Engine::Ref<SVHaptics::Haptics::HapticsManager> hapticsManager);

    // Drops the facade object and every registration (tests, and the end of a run).
    static void ResetInstance();

private:
    Kestrun() = default;

    std::unique_ptr<AdsAccess> m_adsAccess;
    std::unique_ptr<AnalyticsAccess> m_analyticsAccess;
    std::unique_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
    std::unique_ptr<CrossPromotionAccess> m_crossPromotionAccess;
    std::unique_ptr<GameSettingsAccess> m_gameSettingsAccess;
    std::unique_ptr<GDPRAccess> m_gdprAccess;
    std::unique_ptr<HapticsAccess> m_hapticsAccess;
    std::unique_ptr<LocalisationAccess> m_localisationAccess;
    std::unique_ptr<MarketAccess> m_marketAccess;
    std::unique_ptr<RatingAccess> m_ratingAccess;
    std::unique_ptr<ServerAccess> m_serverAccess;

    static std::unique_ptr<Kestrun> s_instance;
};

}  // namespace SVCore
