#pragma once
// Small abstract faces of modules that live in higher layers (analytics, ads, ...).
// The facade forwards to these; the modules implement them. The facade holds
// each through a ModuleHandle, so a module that is gone (deleted, or a
// component the engine destroyed) answers as a missing one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "core/handles/handle_target.h"
#include "core/handles/module_handle.h"
#include "core/json/json_value.h"

namespace SVAnalytics {
class ClosedSchema;
class OpenSchema;
}  // namespace SVAnalytics
namespace Engine {
class Canvas;
class Transform;
}
namespace SVServer::Requests {
class GDPRConsentRecord;
}

namespace SVCore {

// A named analytics parameter with a boxed value.
struct AnalyticsParam {
    std::string name;
    Utils::JsonValue value;
};

// The named-event router as the facade sees it.
class IAnalyticsHandler : public HandleTarget {
public:
    virtual ~IAnalyticsHandler() = default;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SendEvent(const std::string& eventName, const std::string& paramName,
                           const Utils::JsonValue& paramVal) = 0;
    virtual void SendEvent(const std::string& eventName, const std::vector<AnalyticsParam>& moreParams) = 0;
    virtual void SetUserId(const std::string& playerID) = 0;

    enum class ProgressPhase : int32_t { LEVEL_PROGRESS = 0, FIGHT_WITH_BOSS = 1 };
    enum class ProgressState : int32_t { START = 0, COMPLETE = 1, FAIL = 2 };
    virtual void SendProgressionEvent(int32_t levelNumber, int32_t stageNumber, ProgressPhase progressPhase,
                                      ProgressState progressState, int32_t score) = 0;
    // A completed purchase (price in the currency's units), for the
    // providers that take purchases.
    virtual void SendProductPurchased(double price, const std::string& currencyCode, const std::string& productCode,
                                      const std::string& transactionID, const std::string& receipt) = 0;

    // The start-up sequence's pause and quit fan-outs: a pause flushes every
    // provider's session (a resume does nothing); quitting flushes them.
    virtual void DoOnApplicationPause(bool paused) = 0;
    virtual void DoOnApplicationQuit() = 0;
};

// The schema-record manager as the facade and the start-up sequence see it.
// Closed records are sent at once; open records are kept, one per record
// class or one per integer key, until they are closed (or a session flush
// sends them). Records are shared: whoever holds an open record may go on
// filling it until it is sent.
class IAnalyticsManager : public HandleTarget {
public:
    // Makes a new record of the asked class (a record to join when none is open).
    using RecordFactory = std::function<std::shared_ptr<SVAnalytics::OpenSchema>()>;

    virtual ~IAnalyticsManager() = default;
    virtual void AddInstantEvent(std::shared_ptr<SVAnalytics::ClosedSchema> record) = 0;
    // Gives the record's class a new join id and keeps the record under its
    // class, unless one of that class is open already (then it is dropped).
    virtual void AddOpenEvent(std::shared_ptr<SVAnalytics::OpenSchema> record) = 0;
    // Likewise under a new key (0, 1, 2, ... for the whole run); -1 when none was given.
    virtual int32_t AddOpenEventWithKey(std::shared_ptr<SVAnalytics::OpenSchema> record) = 0;

    // The open record kept under `recordClass`; when there is none, the
    // record `make` answers is kept and answered.
    virtual std::shared_ptr<SVAnalytics::OpenSchema> GetOpenOrJoinEventOf(const std::type_index& recordClass,
                                                                          const RecordFactory& make) = 0;
    // Likewise under an integer key.
    virtual std::shared_ptr<SVAnalytics::OpenSchema> GetOpenOrJoinEventWithKeyOf(const std::type_index& recordClass,
                                                                                 int32_t key,
                                                                                 const RecordFactory& make) = 0;
    // Sends and forgets the open record of that class (or under that key).
    virtual void CloseOpenEventOf(const std::type_index& recordClass) = 0;
    virtual void CloseOpenEventWithKeyOf(const std::type_index& recordClass, int32_t key) = 0;

    // The start-up sequence's duties: first of every pause and of the quit;
    // a pause sends the session-end record and flushes, a resume sends the
    // session-start record; quitting flushes.
    virtual void AppSuspendHasBegun(bool suspend) = 0;
    virtual void DoOnApplicationPause(bool paused) = 0;
    virtual void DoOnApplicationQuit() = 0;

    // Typed forms of the operations above; T is the exact record class.
    template <class T>
    std::shared_ptr<T> GetOpenOrJoinEvent() {
        return std::dynamic_pointer_cast<T>(GetOpenOrJoinEventOf(typeid(T), &MakeRecord<T>));
    }
    template <class T>
    std::shared_ptr<T> GetOpenOrJoinEventWithKey(int32_t key) {
        return std::dynamic_pointer_cast<T>(GetOpenOrJoinEventWithKeyOf(typeid(T), key, &MakeRecord<T>));
    }
    template <class T>
    void CloseOpenEvent() {
        CloseOpenEventOf(typeid(T));
    }
    template <class T>
    void CloseOpenEventWithKey(int32_t key) {
        CloseOpenEventWithKeyOf(typeid(T), key);
    }

private:
    template <class T>
    static std::shared_ptr<SVAnalytics::OpenSchema> MakeRecord() {
        return std::make_shared<T>();
    }
};

// The core user interface as the facade sees it.
class ICoreUI : public HandleTarget {
public:
    virtual ~ICoreUI() = default;
    // The core canvas that pop-ups are shown under, or none.
    virtual Engine::Canvas* GetCanvas() const = 0;
    // Shows the information pop-up (a non-empty override replaces its body).
    virtual void ShowInfoPopUp(std::function<void()> closedCallback, const std::string& overrideBodyText) = 0;
};

// The gated touch input as the facade sees it. The controller is a component:
// registered as the component itself, it counts as missing once the engine
// destroyed it, so this face has no liveness of its own.
class IInputController {
public:
    virtual ~IInputController() = default;
    virtual bool GetMouseButtonDown(int button) const = 0;
    virtual bool GetMouseButton(int button) const = 0;
    virtual bool GetMouseButtonUp(int button) const = 0;

protected:
    IInputController() = default;
    IInputController(const IInputController&) = default;
    IInputController& operator=(const IInputController&) = default;
};

// The local notification scheduler as the facade sees it.
class ILocalPushNotification : public HandleTarget {
public:
    virtual ~ILocalPushNotification() = default;
    // Schedules a notification; answers its id, or -1 when nothing was scheduled.
    virtual int32_t SendLocalPushNotification(int64_t inMilisecons, const std::optional<std::string>& title,
                                              const std::string& messageBody, const std::string& cancelKey) = 0;
};

// The connection module as the facade sees it.
class INetworkSettingsManager : public HandleTarget {
public:
    virtual ~INetworkSettingsManager() = default;
    virtual bool IsInAirplaneMode() const = 0;
    // Whether play may go on; shows the connection pop-up when it may not.
    virtual bool CheckCanPlay(std::function<void()> closedCallback) = 0;
};

// The localised texts as the facade sees them.
class ITextManager : public HandleTarget {
public:
    virtual ~ITextManager() = default;
    // The text of the dotted key in the language in use.
    virtual std::string Get(std::string_view key) const = 0;
};

class IGDPRManager;

// The advertising module as the facade sees it (a component: registered as
// the component itself, it counts as missing once the engine destroyed it).
class IAdsManager : public HandleTarget {
public:
    // The outcome of a rewarded video.
    enum class VideoResult : int32_t { Failed = 0, FailedNoInternet = 1, Skipped = 2, Finished = 3 };

    virtual ~IAdsManager() = default;
    // From the moment a full-screen advertisement starts showing until it has finished.
    virtual bool AdStarted() const = 0;

    virtual bool CanShowIntersitial(const std::string& location) = 0;
    // Shows an interstitial when the rules allow one (onFinish runs when it
    // closes), else runs onFinish at once.
    virtual void TryToShowInterstitial(const std::string& location, std::function<void()> onFinish) = 0;
    // Whether a rewarded video is available.
    virtual bool CanShowUserRequestedAd(const std::string& location) = 0;
    // Shows a rewarded video; onFinish runs once, later, with the outcome.
    virtual void ShowUserRequestedAd(const std::string& location, std::function<void(VideoResult)> onFinish) = 0;
    virtual void EnableBannerAds(bool enabled) = 0;
    virtual void SetBannerSizeToRegular() = 0;
    virtual void SetBannerSizeToRectangular() = 0;

    // The start-up sequence's duties: the first interstitial is requested
    // once every module exists; pause and resume go to every ad provider.
    virtual void LoadInterstitial() = 0;
    virtual void DoOnApplicationPause(bool paused) = 0;
    // The start-up sequence's cross link: the consent module, passed on to
    // the showing rules (held through the handle, none once it is gone).
    virtual void SetGDPRManager(ModuleHandle<IGDPRManager> gdprManager) = 0;
};

// The consent module as the facade and the start-up sequence see it.
class IGDPRManager : public HandleTarget {
public:
    virtual ~IGDPRManager() = default;
    // Shows the consent pop-up when consent is due.
    virtual void CheckGPDR() = 0;
    // On resume it asks again for the advertising identifier and may show the pop-up.
    virtual void DoOnApplicationPause(bool paused) = 0;
    // The current verdict: consent given, the question answered, and whether
    // tracking is allowed (false before the first verdict).
    virtual bool HasGivenConsent() const { return false; }
    virtual bool HasAnsweredGDPR() const { return false; }
    virtual bool CanTrack() const { return false; }
    // The back-end client's player handler hands it the consent record of
    // every player answer (none when the answer holds none). A consent module
    // that keeps no records leaves this as it is: it drops them.
    virtual void SetConsentRecord(const std::shared_ptr<SVServer::Requests::GDPRConsentRecord>& record) {
        (void)record;
    }
};

// The rating-prompt manager as the facade sees it.
class IRatingsManager : public HandleTarget {
public:
    virtual ~IRatingsManager() = default;
    // Shows the rating pop-up when its rules allow.
    virtual void TryShowRatingsPopUp() = 0;
};

// The cross-promotion data manager: held by the facade for the module's
// other parts, reached by no facade operation.
class ICrossPromotionManager : public HandleTarget {
public:
    virtual ~ICrossPromotionManager() = default;
};

// The cross-promotion display as the facade sees it.
class ICrossPromotionDisplay : public HandleTarget {
public:
    virtual ~ICrossPromotionDisplay() = default;
    // Creates the ambient view under the container when the location may show; answers whether it did.
    virtual bool TryShowCrossPromotionAmbient(Engine::Transform* containerTransform) = 0;
    // Once per run, when its rules allow, shows the boot interstitial; answers whether it did.
    virtual bool TryShowBootPromotionInterstitial(std::function<void()> onFinish) = 0;
};

// The store as the facade sees it: every operation that needs no product
// record. The operations on products stand on the back-end layer's
// SVServer::MarketAccess, where the product type is known.
class IMarketManager : public HandleTarget {
public:
    virtual ~IMarketManager() = default;
    // Bank balance plus pending changes, at least 0.
    virtual int32_t GetBalanceForCurrency(const std::string& currencyCode) = 0;
    // Records a balance change in the offline-first ledger.
    virtual void DoCurrencyTransaction(const std::string& currencyCode, int32_t amount,
                                       const std::string& description) = 0;
    virtual bool HasPurchasedNoAds() = 0;
    virtual bool HasPurchasedProductWithClientID(const std::string& clientID) = 0;
    virtual bool ShowIAPS() = 0;
    virtual void TryToShowSpecialOfferAtLocation(const std::string& location, bool allowOverOtherPopups) = 0;
    virtual bool TryShowGameSubscriptionPopUp() = 0;
    virtual bool ShowUserRequestedSubscriptionFullScreenPopUp() = 0;
    virtual bool GetSubscriptionsEnabled() = 0;
    // The player holds the subscription's inventory item.
    virtual bool GetSubscribed() = 0;
    // The start-up sequence's duty: the boot subscription pop-up when its
    // boot rules allow; answers whether it was shown.
    virtual bool TryShowBootSubscriptionPopUp() = 0;
    // The start-up sequence's cross link: the named-event router, kept by the
    // product manager (held through the handle, none once it is gone).
    virtual void SetAnalyticsHandler(ModuleHandle<IAnalyticsHandler> analyticsHandler) = 0;
};

// The back-end client as the facade and the start-up sequence see it. Its
// requests are queued through the back-end layer's own access
// (SVServer::ServerAccess), which knows the request type.
class IServerModule : public HandleTarget {
public:
    virtual ~IServerModule() = default;
    // The authenticated player id is neither none nor empty.
    virtual bool GetHasAuthPlayer() const = 0;
    virtual std::string GetPlayerID() const = 0;
    virtual std::string GetInstallID() const = 0;
    // The live back end, not a test one, is in use.
    virtual bool GetIsLiveEnvironment() const = 0;
    // The saved group of a client A/B test, or none.
    virtual std::optional<std::string> GetClientABGroupIDFromTestID(const std::string& testID) const = 0;
    // Writes the object cache at once, on the calling thread.
    virtual void WriteOutCache() = 0;
    // The start-up sequence's pause and quit fan-outs.
    virtual void DoOnApplicationPause(bool paused) = 0;
    virtual void DoOnApplicationQuit() = 0;
    // The start-up sequence's cross link: the consent module for the player
    // handler, which hands it the consent record of each player answer
    // (IGDPRManager::SetConsentRecord). A client without a player handler
    // leaves it unused.
    virtual void SetGDPRManager(ModuleHandle<IGDPRManager> gdprManager) { (void)gdprManager; }
};

// The settings manager as the facade and the start-up sequence see it. The
// document type lives in the settings layer, whose own access
// (SVGameSettings::GameSettings::GameSettingsAccess) answers the document.
class IGameSettingsModule : public HandleTarget {
public:
    virtual ~IGameSettingsModule() = default;
};

}  // namespace SVCore
