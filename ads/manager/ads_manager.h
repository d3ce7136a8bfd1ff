#pragma once
// The advertising module: the component on the persistent "AdsManager"
// object through which the whole system shows advertisements. It picks a
// provider per ad type from the settings' waterfall lists (once, at set-up),
// passes consent and pauses to the providers, decides when an interstitial
// may show (the showing rules, preferring a due cross-promotion
// interstitial), turns a provider's separate rewarded and closed callbacks
// into one VideoResult, and reports every step to analytics. Game code
// reaches it only through the facade. Main thread only.
//
// Every request ends: a full-screen ad the service does not report opened
// within NO_ANSWER_WAIT seconds of unscaled time (a rewarded one only while
// no reward-ad blocker is up) is a show failure, and every AdStartedShow is
// followed by AdShown or AdFailedShow. A provider callback that arrives after
// its request ended changes no state (its records are still made).
//
// Banners, the free no-ads time and playable ads are not served yet: the
// banner operations do nothing and no free time runs. Neither the store's
// events nor the consent module's delayed can-track event reach it yet:
// HandleStoreStateChanged and GRPREvents_CanTrackEvent are their handlers.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/common/banner_types.h"
#include "ads/manager/ads_check_can_show.h"
#include "ads/manager/ads_provider_checker.h"
#include "ads/manager/cross_promotion_interstitial_display.h"
#include "ads/mediation/ads_provider_mediation.h"
#include "core/events/event_subscription.h"
#include "core/facade/module_interfaces.h"
#include "core/ui/widgets/reward_ad_blocker.h"
#include "engine/component.h"
#include "engine/prefab.h"
#include "engine/ref.h"

namespace SVAnalytics {
class AdSchema;
}

namespace SVAds {

class AdsManager : public Engine::Component,
                   public SVCore::IAdsManager,
                   public SVCore::UI::RewardAdBlocker::IDelegate {
public:
    using VideoResult = SVCore::IAdsManager::VideoResult;
    using BannerSize = SVAds::BannerSize;
    using BannerPosition = SVAds::BannerPosition;

    // The scene's configuration of the module (AdsInterface).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        // The template of the reward-ad blocker pop-up, or none.
        virtual std::shared_ptr<const Engine::Prefab> GetRewardAdBlocker() const = 0;
        // The mediation service's application key for this build.
        virtual std::string GetMediationAppKey() const { return {}; }
    };

    static constexpr float REWARD_FAILED_WAIT = 2.0f;
    static constexpr float AD_RELOAD_WAIT_TIME = 5.0f;
    static constexpr int32_t ERROR_CODE_NO_INTERNET = 520;
    // Unscaled seconds a shown ad has to be reported opened.
    static constexpr float NO_ANSWER_WAIT = 10.0f;
    static constexpr const char* NO_ANSWER_ERROR = "no answer from the ad service";

    // What the module did this run, for the report.
    struct Tally {
        int32_t interstitialsShown = 0;     // provider interstitials closed
        int32_t crossPromotionShown = 0;    // cross-promotion interstitials shown
        int32_t interstitialsRefused = 0;   // requests that showed nothing
        int32_t interstitialsFailed = 0;    // show failures (and unanswered shows)
        std::array<int32_t, 4> rewarded{};  // results reported, by VideoResult
    };

    ~AdsManager() override;

    // `del` is a component of the boot scene (held through a handle) or none.
    void Initialise(IDelegate* del);
    void SetCrossPromotionDisplay(SVCore::ModuleHandle<ICrossPromotionInterstitialDisplay> display);

    // IAdsManager
    bool AdStarted() const override { return m_adStarted; }
    bool CanShowIntersitial(const std::string& location) override;
    void TryToShowInterstitial(const std::string& location, std::function<void()> onFinish) override;
    bool CanShowUserRequestedAd(const std::string& location) override;
    void ShowUserRequestedAd(const std::string& location, std::function<void(VideoResult)> onFinish) override;
    void EnableBannerAds(bool enabled) override { (void)enabled; }
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    void LoadInterstitial() override;
    void DoOnApplicationPause(bool paused) override;
    void SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) override;

    bool IsInterstitialReady();

    // RewardAdBlocker::IDelegate
    void RetryRewardVideo() override;
    void KillRewardAdBlocker() override;

    // The delayed can-track event's handler (the consent module raises it).
    void GRPREvents_CanTrackEvent(bool canTrack) { SetConsent(canTrack); }
    // Each provider's consent, in list order; a provider's exception is dropped.
    void SetConsent(bool canTrack);
    // Ads on unless the no-ads product is owned.
    void ConfigureAdsEnabled();
    void OnPurchasedNoAds() { ConfigureAdsEnabled(); }
    // The body of the store events' handler (products fetched, inventory
    // fetched, product purchased): the no-ads state read again (the banner
    // reload follows once banners are served).
    void HandleStoreStateChanged() { ConfigureAdsEnabled(); }
    void SetAdsEnabled(bool enabled) { m_adsEnabled = enabled; }
    bool GetAdsEnabled() const { return m_adsEnabled; }
    void OnAdStarted() { m_adStarted = true; }
    void OnAdFinished() { m_adStarted = false; }

    AdsProviderBase* GetInterstitialAdsProvider() const { return m_interstitialAdsProvider; }
    AdsProviderBase* GetRewardsAdsProvider() const { return m_rewardAdsProvider; }
    AdsProviderBase* GetBannerAdsProvider() const { return m_bannerAdsProvider; }
    AdsProviderBase* GetPlayableAdsProvider() const { return m_playableAdsProvider; }

    // The immediate-skip handler: no provider event is routed to it.
    void RewardedVideoAdSkippedEvent();

    // Read-back for the report and tests: the module's counts, and whether
    // any request is still open (an interstitial or rewarded request, or a
    // full-screen ad marked as started).
    const Tally& GetTally() const { return m_tally; }
    bool IsAnyAdOpen() const { return m_interstitialOpen || m_rewardRequestOpen || m_adStarted; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The consent module's delayed verdict and the store's three no-ads
    // events, heard from Initialise until the manager goes.
    std::vector<SVCore::Events::EventSubscription> m_moduleSubscriptions;
    void SubscribeProviderEvents();
    void UnsubscribeProviderEvents();
    // Subscribes (on) or unsubscribes a handler to each of the 27 provider events.
    void LinkProviderEvents(bool on);
    void InitProviders();
    AdsProviderBase* ProviderNamed(const std::string& name);
    void UseProvider(AdsProviderBase*& field, const std::string& name, void (AdsProviderBase::*deal)());
    void PassCurrentConsent(AdsProviderBase* provider);

    // Interstitial handlers.
    void InterstitialReadyEvent();
    void InterstitialLoadFailedEvent(const std::string& error);
    void InterstitialShowSuccessEvent();
    void InterstitialShowFailEvent(const std::string& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent(const std::string& adUnit);
    void CallInterstitialCallback();
    void EndInterstitialRequest();
    // Banner handlers (nothing until banners are served).
    void BannerAdLoadedEvent() {}
    void BannerAdLoadFailedEvent(const std::string& error) { (void)error; }
    void BannerAdEvent() {}
    // Rewarded handlers.
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoStartEvent() {}
    void RewardedVideoEndEvent() {}
    void RewardedVideoClickedEvent(const AdPlacement& placement);
    void RewardedVideoAdRewardedEvent(const AdPlacement& placement);
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdShowFailedEvent(int32_t errorCode, const std::string& error);
    void CompleteRewardedVideo();
    void CallRewardCallback(VideoResult result);
    void EndRewardRequest(VideoResult result);
    void RemoveRewardAdBlocker();
    // Playable handlers (no provider deals playable ads yet).
    void PlayableVideoAdEvent() {}
    void PlayableVideoAdPlacementEvent(const AdPlacement& placement) { (void)placement; }
    void PlayableVideoAdShowFailedEvent(int32_t errorCode, const std::string& error) {
        (void)errorCode;
        (void)error;
    }

    Engine::Routine ReloadInterstitialAfterWait();
    Engine::Routine SkippedWait();
    Engine::Routine InterstitialAnswerWait(uint64_t request);
    Engine::Routine RewardedAnswerWait(uint64_t request);

    std::string ProviderName(const AdsProviderBase* provider) const;
    void RecordInterstitial(void (SVAnalytics::AdSchema::*interaction)());
    void RecordReward(void (SVAnalytics::AdSchema::*interaction)());

    AdsProviderBase* m_interstitialAdsProvider = nullptr;
    AdsProviderBase* m_rewardAdsProvider = nullptr;
    AdsProviderBase* m_bannerAdsProvider = nullptr;
    AdsProviderBase* m_playableAdsProvider = nullptr;
    // Every distinct provider in use, in order of first use; the fields above point into it.
    std::vector<AdsProviderBase*> m_allProviders;
    std::unique_ptr<AdsProviderMediation> m_mediationProvider;
    std::unique_ptr<AdsProviderChecker> m_interstitalAdsProviderChecker;
    std::unique_ptr<AdsProviderChecker> m_rewardAdsProviderChecker;
    std::unique_ptr<AdsProviderChecker> m_bannerAdsProviderChecker;
    std::unique_ptr<AdsProviderChecker> m_playableAdsProviderChecker;
    // The delegate for this call, or none (a component delegate that is gone reads as none).
    const IDelegate* Delegate() const;
    IDelegate* m_delegate = nullptr;
    bool m_delegateIsObject = false;
    Engine::Ref<Engine::Object> m_delegateLife;  // the delegate's component; none once destroyed
    std::unique_ptr<AdsCheckCanShow> m_adsCheckCanShow;
    SVCore::ModuleHandle<ICrossPromotionInterstitialDisplay> m_crossPromotionCheckCanShow;
    SVCore::ModuleHandle<SVCore::IGDPRManager> m_gdprManager;
    bool m_adsEnabled = true;
    bool m_adStarted = false;
    bool m_subscribed = false;

    // The provider interstitial request on screen.
    bool m_interstitialOpen = false;
    bool m_interstitialOpened = false;
    uint64_t m_interstitialRequest = 0;
    std::function<void()> m_interstitialCallback;
    std::string m_currentInterstitialLocation;
    Engine::RoutineHandle m_interstitialAnswerWait;

    // The rewarded request.
    bool m_rewardRequestOpen = false;
    bool m_rewardOpened = false;
    uint64_t m_rewardRequest = 0;
    std::function<void(VideoResult)> m_userRequestedVideoCallback;
    std::string m_currentAdRewardLocation;
    bool m_rewardAdRewarded = false;
    bool m_rewardAdClosed = false;
    Engine::RoutineHandle m_skippedWaitRoutine;
    Engine::RoutineHandle m_rewardedAnswerWait;
    Engine::Ref<SVCore::UI::RewardAdBlocker> m_rewardAdBlocker;

    Tally m_tally;
};

}  // namespace SVAds
