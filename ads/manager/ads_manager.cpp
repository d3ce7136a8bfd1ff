/*
 * Carries interstitial and rewarded requests from the caller's ask to its callback. Initialise
 * links the provider events and picks a provider for each ad kind from the settings' waterfall. A
 * show call marks a request open, gives it a number and passes the location to the provider; a
 * provider event or an answer timer ends it. Ending clears the state first and runs the callback
 * last, because the callback may ask for another ad. An opened, closed or show-failed report with
 * no request open is still sent to analytics but answers nobody.
 */
#include "ads/manager/ads_manager.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

#include "analytics/gdpr/gdpr_events.h"
#include "core/analytics/ads/ad_interstitial_schema.h"
#include "core/analytics/ads/ad_reward_schema.h"
#include "core/events/ad_events.h"
#include "core/facade/kestrun.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "settings/document/game_settings.h"
#include "settings/document/game_settings_extensions.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/ads/ad_placement_provider_waterfall.h"
#include "settings/sections/ads/ad_settings.h"
#include "settings/sections/ads/reward_ad_blocker_settings.h"
#include "store/events/market_events.h"

namespace SVAds {

namespace {

using SVGameSettings::GameSettings::GameSettingsAccess;

// InterstitialAdClosedEvent raises the count under this key; under another text the count would be
// read from a different entry.
constexpr const char* INTERSTITIALS_WATCHED_KEY = "interstitials_watched";

// Without an analytics module the event is dropped and the ad flow goes on as usual.
void SendLocationEvent(const char* eventName, const std::string& location) {
    if (auto* analytics = SVCore::Kestrun::Analytics())
        analytics->SendEvent(eventName, "location", SVCore::Utils::JsonValue(location));
}

void SendLocationEvent(const char* eventName, const std::string& location, const char* paramName,
                       const std::string& value) {
    if (auto* analytics = SVCore::Kestrun::Analytics())
        analytics->SendEvent(eventName, std::vector<SVCore::AnalyticsParam>{
                                            {"location", SVCore::Utils::JsonValue(location)},
                                            {paramName, SVCore::Utils::JsonValue(value)}});
}

// A caller's callback: what it throws is logged and goes no further.
template <class F, class... Args>
void RunCallerCallback(const char* what, F& callback, Args... args) {
    // Callers may pass no callback; calling an empty std::function would throw and be logged as
    // the caller's error.
    if (!callback) return;
    try {
        callback(args...);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("AdsManager: ") + what + " threw: " + e.what());
    } catch (...) {
        Engine::Log::Error(std::string("AdsManager: ") + what + " threw");
    }
}

// A listener of the ad events: what it throws is dropped.
template <class F>
void RaiseDroppingExceptions(F&& raise) {
    // EndRewardRequest raises its events through this, so a throwing listener cannot keep the
    // caller from its result. If the first event in the lambda throws, the second is not raised.
    try {
        raise();
    } catch (...) {
    }
}

}  // namespace

// ---- set-up ----

AdsManager::~AdsManager() { UnsubscribeProviderEvents(); }

// The order matters. The delegate is set before InitProviders because creating the mediation
// provider reads the application key from it, and the provider events are linked before any
// provider is initialised, so an early report is not lost.
void AdsManager::Initialise(IDelegate* del) {
    m_adsCheckCanShow = std::make_unique<AdsCheckCanShow>();
    // SetGDPRManager may have been called before the rules existed; the handle it stored is passed
    // on now.
    if (m_gdprManager) m_adsCheckCanShow->SetGDPRManager(m_gdprManager);
    m_delegate = del;
    auto* object = dynamic_cast<Engine::Object*>(del);
    m_delegateIsObject = object != nullptr;
    // The raw pointer alone cannot tell whether the component still exists, so a reference to it
    // as an engine object is kept beside it for Delegate to test.
    m_delegateLife = Engine::Ref<Engine::Object>(object);
    SubscribeProviderEvents();
    // The old subscriptions go first, so a second Initialise does not leave two entries for one
    // handler.
    m_moduleSubscriptions.clear();
    m_moduleSubscriptions.emplace_back(SVGDPR::GDPREvents::DelayedGDPRCanTrackEvent(), this,
                                       &AdsManager::GRPREvents_CanTrackEvent);
    m_moduleSubscriptions.emplace_back(SVMarket::MarketEvents::ProductsFetched, this, &AdsManager::HandleStoreStateChanged);
    m_moduleSubscriptions.emplace_back(SVMarket::MarketEvents::InventoryFetched, this, &AdsManager::HandleStoreStateChanged);
    m_moduleSubscriptions.emplace_back(SVMarket::MarketEvents::ProductPurchased, this, &AdsManager::HandleStoreStateChanged);
    InitProviders();
}

// A delegate that is an engine object reads as null once it has been destroyed. For any other
// delegate there is nothing to test, so it must outlive the manager's use of it. Callers have to
// check for null either way.
const AdsManager::IDelegate* AdsManager::Delegate() const {
    if (m_delegateIsObject && !m_delegateLife.Get()) return nullptr;
    return m_delegate;
}

void AdsManager::SetCrossPromotionDisplay(SVCore::ModuleHandle<ICrossPromotionInterstitialDisplay> display) {
    m_crossPromotionCheckCanShow = std::move(display);
}

void AdsManager::SetGDPRManager(SVCore::ModuleHandle<SVCore::IGDPRManager> gdprManager) {
    m_gdprManager = std::move(gdprManager);
    // Before Initialise there are no rules to tell; the handle waits in the member until then.
    if (m_adsCheckCanShow) m_adsCheckCanShow->SetGDPRManager(m_gdprManager);
}

namespace {

// Subscribing and unsubscribing share one list of links through this switch, so an event added to
// LinkProviderEvents is also released.
template <class E, class R, class M>
void Link(bool on, E& event, R* receiver, M member) {
    if (on)
        event.Subscribe(receiver, member);
    else
        event.Unsubscribe(receiver, member);
}

}  // namespace

// The flag makes both directions safe to repeat: a second Initialise does not double the handlers,
// and the destructor does nothing after OnDestroy has already unsubscribed.
void AdsManager::SubscribeProviderEvents() {
    if (m_subscribed) return;
    m_subscribed = true;
    LinkProviderEvents(true);
}

void AdsManager::UnsubscribeProviderEvents() {
    if (!m_subscribed) return;
    m_subscribed = false;
    LinkProviderEvents(false);
}

// The events are static members of AdsProviderBase, not of one provider, so a single link covers
// every provider and can be made before any exists.
void AdsManager::LinkProviderEvents(bool on) {
    using P = AdsProviderBase;
    using M = AdsManager;
    Link(on, P::OnInterstitialAdReadyEvent, this, &M::InterstitialReadyEvent);
    Link(on, P::OnInterstitialAdLoadFailedEvent, this, &M::InterstitialLoadFailedEvent);
    Link(on, P::OnInterstitialAdShowSucceededEvent, this, &M::InterstitialShowSuccessEvent);
    Link(on, P::OnInterstitialAdShowFailedEvent, this, &M::InterstitialShowFailEvent);
    Link(on, P::OnInterstitialAdClickedEvent, this, &M::InterstitialAdClickedEvent);
    Link(on, P::OnInterstitialAdOpenedEvent, this, &M::InterstitialAdOpenedEvent);
    Link(on, P::OnInterstitialAdClosedEvent, this, &M::InterstitialAdClosedEvent);
    Link(on, P::OnBannerAdLoadedEvent, this, &M::BannerAdLoadedEvent);
    Link(on, P::OnBannerAdLoadFailedEvent, this, &M::BannerAdLoadFailedEvent);
    Link(on, P::OnBannerAdClickedEvent, this, &M::BannerAdEvent);
    Link(on, P::OnBannerAdScreenPresentedEvent, this, &M::BannerAdEvent);
    Link(on, P::OnBannerAdScreenDismissedEvent, this, &M::BannerAdEvent);
    Link(on, P::OnBannerAdLeftApplicationEvent, this, &M::BannerAdEvent);
    Link(on, P::OnRewardedVideoAdOpenedEvent, this, &M::RewardedVideoAdOpenedEvent);
    Link(on, P::OnRewardedVideoAdRewardedEvent, this, &M::RewardedVideoAdRewardedEvent);
    Link(on, P::OnRewardedVideoAvailabilityChangedEvent, this, &M::RewardedVideoAvailabilityChangedEvent);
    Link(on, P::OnRewardedVideoAdClosedEvent, this, &M::RewardedVideoAdClosedEvent);
    Link(on, P::OnRewardedVideoAdStartedEvent, this, &M::RewardedVideoStartEvent);
    Link(on, P::OnRewardedVideoAdEndedEvent, this, &M::RewardedVideoEndEvent);
    Link(on, P::OnRewardedVideoAdShowFailedEvent, this, &M::RewardedVideoAdShowFailedEvent);
    Link(on, P::OnRewardedVideoAdClickedEvent, this, &M::RewardedVideoClickedEvent);
    // A skip is handled as a close.
    Link(on, P::OnRewardedVideoAdSkippedEvent, this, &M::RewardedVideoAdClosedEvent);
    Link(on, P::OnPlayableVideoAdStartedEvent, this, &M::PlayableVideoAdEvent);
    Link(on, P::OnPlayableVideoAdClosedEvent, this, &M::PlayableVideoAdEvent);
    Link(on, P::OnPlayableVideoAdRewardedEvent, this, &M::PlayableVideoAdPlacementEvent);
    Link(on, P::OnPlayableVideoAdClickedEvent, this, &M::PlayableVideoAdPlacementEvent);
    Link(on, P::OnPlayableVideoAdShowFailedEvent, this, &M::PlayableVideoAdShowFailedEvent);
}

void AdsManager::InitProviders() {
    const auto settings = GameSettingsAccess::GetGameSettings();
    // Without settings or a waterfall the provider fields are left alone; on a first set-up they
    // stay null and requests are refused or fail at once.
    if (!settings) return;
    const auto waterfall = SVGameSettings::GameSettings::GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(*settings);
    if (!waterfall) return;
    // The callback refers to a provider field of the manager and not to a local, so it remains
    // usable if the checker, which a member keeps alive, calls it after the walk has returned.
    auto walk = [this](const std::optional<std::vector<std::string>>& list, std::unique_ptr<AdsProviderChecker>& checker,
                       AdsProviderBase*& field, void (AdsProviderBase::*deal)()) {
        // An ad kind with no list, or an empty one, gets no checker and no provider.
        if (!list || list->empty()) return;
        checker = std::make_unique<AdsProviderChecker>();
        checker->BeginProviderChecks(*list, [this, &field, deal](const std::string& name) { UseProvider(field, name, deal); });
    };
    walk(waterfall->interstitial, m_interstitalAdsProviderChecker, m_interstitialAdsProvider,
         &AdsProviderBase::DealInterstial);
    walk(waterfall->reward, m_rewardAdsProviderChecker, m_rewardAdsProvider, &AdsProviderBase::DealRewards);
    walk(waterfall->banner, m_bannerAdsProviderChecker, m_bannerAdsProvider, &AdsProviderBase::DealBanners);
    walk(waterfall->playable, m_playableAdsProviderChecker, m_playableAdsProvider, &AdsProviderBase::DealPlayable);
}

// Only the mediation provider's name is known here; another name in the settings yields null. The
// provider is created on first use and then shared, so the application key is read once.
AdsProviderBase* AdsManager::ProviderNamed(const std::string& name) {
    if (name != AdsProviderMediation::PROVIDER_NAME) return nullptr;
    if (!m_mediationProvider) {
        const IDelegate* del = Delegate();
        m_mediationProvider = std::make_unique<AdsProviderMediation>(del ? del->GetMediationAppKey() : std::string());
    }
    return m_mediationProvider.get();
}

void AdsManager::UseProvider(AdsProviderBase*& field, const std::string& name, void (AdsProviderBase::*deal)()) {
    AdsProviderBase* provider = ProviderNamed(name);
    // A name without a provider clears the field. A valid one is stored before its ad units are
    // dealt, so handlers that run during the deal already see it.
    field = provider;
    if (!provider) return;
    // Init and the first consent happen once per provider. If the mediation provider is used for
    // all four ad kinds, it is initialised by the first and only dealt by the other three.
    if (std::find(m_allProviders.begin(), m_allProviders.end(), provider) == m_allProviders.end()) {
        m_allProviders.push_back(provider);
        provider->Init(GetGameObject());
        // The service hears consent before any of its ad units is initialised.
        PassCurrentConsent(provider);
    }
    (provider->*deal)();
}

// The handle set on the manager comes first and the facade's consent module is the fallback. With
// neither, tracking is passed as not allowed.
void AdsManager::PassCurrentConsent(AdsProviderBase* provider) {
    const SVCore::IGDPRManager* consent = m_gdprManager.Get();
    if (!consent)
        if (auto* access = SVCore::Kestrun::GDPR()) consent = access->GetGDPRManager();
    // A provider that throws on consent is still dealt its ad units, since UseProvider carries on
    // after this.
    try {
        provider->SetConsent(consent ? consent->CanTrack() : false);
    } catch (...) {
    }
}

// Reaches the providers in use so far; one that joins later gets its value from
// PassCurrentConsent. Each call has its own try, so one that throws does not keep the answer from
// the rest.
void AdsManager::SetConsent(bool canTrack) {
    for (AdsProviderBase* provider : m_allProviders) {
        try {
            provider->SetConsent(canTrack);
        } catch (...) {
        }
    }
}

void AdsManager::ConfigureAdsEnabled() {
    auto* market = SVCore::Kestrun::Market();
    // With no market module ads count as enabled. The flag holds back interstitials only; the
    // rewarded methods do not read it, because the player asks for those.
    m_adsEnabled = !(market && market->HasPurchasedNoAds());
}

void AdsManager::DoOnApplicationPause(bool paused) {
    for (AdsProviderBase* provider : m_allProviders) provider->HandleApplicationPause(paused);
}

void AdsManager::Start() { ConfigureAdsEnabled(); }

void AdsManager::OnEnable() {
    for (AdsProviderBase* provider : m_allProviders) provider->HandleEnabled();
}

void AdsManager::OnDisable() {
    for (AdsProviderBase* provider : m_allProviders) provider->HandleDisabled();
}

void AdsManager::OnDestroy() {
    // The provider events and the showing rules' subscriptions end here.
    UnsubscribeProviderEvents();
    // From here on the null check on the rules makes TryToShowInterstitial refuse each request and
    // still call its callback.
    m_adsCheckCanShow.reset();
    RemoveRewardAdBlocker();
}

// A record made when no provider is set carries an empty name.
std::string AdsManager::ProviderName(const AdsProviderBase* provider) const {
    return provider ? provider->GetProviderName() : std::string();
}

// The caller picks the interaction by member pointer. It is set on the record before AddEvent,
// which takes over this method's pointer to it.
void AdsManager::RecordInterstitial(void (SVAnalytics::AdSchema::*interaction)()) {
    auto* analytics = SVCore::Kestrun::Analytics();
    if (!analytics) return;
    auto record = std::make_shared<SVAnalytics::AdInterstitialSchema>(ProviderName(m_interstitialAdsProvider));
    ((*record).*interaction)();
    analytics->AddEvent(std::shared_ptr<SVAnalytics::ClosedSchema>(std::move(record)));
}

void AdsManager::RecordReward(void (SVAnalytics::AdSchema::*interaction)()) {
    auto* analytics = SVCore::Kestrun::Analytics();
    if (!analytics) return;
    auto record = std::make_shared<SVAnalytics::AdRewardSchema>(ProviderName(m_rewardAdsProvider));
    ((*record).*interaction)();
    analytics->AddEvent(std::shared_ptr<SVAnalytics::ClosedSchema>(std::move(record)));
}

// ---- interstitials ----

bool AdsManager::IsInterstitialReady() {
    return m_interstitialAdsProvider && m_interstitialAdsProvider->IsInterstitialReady();
}

void AdsManager::LoadInterstitial() {
    if (m_interstitialAdsProvider) m_interstitialAdsProvider->LoadInterstitial();
}

// Asks without starting anything: no load, no analytics event, no tally. It does not look at an
// open request, which TryToShowInterstitial refuses separately. The null checks come first because
// the later conditions use those pointers.
bool AdsManager::CanShowIntersitial(const std::string& location) {
    AdsProviderBase* provider = m_interstitialAdsProvider;
    return provider && m_adsCheckCanShow && m_adsCheckCanShow->CanShowInterstitialAtLocation(location) &&
           m_adsEnabled && provider->IsInterstitialReady() && !provider->IsInterstitialPlacementCapped(location);
}

void AdsManager::TryToShowInterstitial(const std::string& location, std::function<void()> onFinish) {
    // A provider interstitial is still open: refused, and the caller goes on at once.
    if (m_interstitialOpen) {
        // The open request keeps its own callback and location; only the new caller is answered.
        ++m_tally.interstitialsRefused;
        RunCallerCallback("interstitial finish", onFinish);
        return;
    }
    AdsProviderBase* provider = m_interstitialAdsProvider;
    // A request with an empty location skips the capping question, as there is no placement name
    // to ask about.
    const bool allowed = provider && m_adsEnabled && m_adsCheckCanShow &&
                         m_adsCheckCanShow->CanShowInterstitialAtLocation(location) &&
                         (location.empty() || !provider->IsInterstitialPlacementCapped(location));
    if (allowed) {
        // Most interstitial events from the provider carry no location, so the handlers read it
        // from here when they report to analytics.
        m_currentInterstitialLocation = location;
        // The display is fetched from its handle again before each later use, since it may have
        // gone in between. The callback is passed to it without a move, because a false answer
        // means it is still needed below.
        ICrossPromotionInterstitialDisplay* display = m_crossPromotionCheckCanShow.Get();
        const bool crossPromotionDue =
            display && display->CanShowCrossPromotionInterstitial() && !display->IsCrossPromotionCoolingDown();
        // An interstitial that is not ready is requested now for a later call. This request does
        // not wait for it: it goes to a due cross-promotion or is refused.
        const bool ready = provider->IsInterstitialReady();
        if (!ready) provider->LoadInterstitial();
        // A due cross-promotion interstitial is preferred; one the display
        // cannot show leaves the request to the provider.
        if (crossPromotionDue)
            if (display = m_crossPromotionCheckCanShow.Get(); display && display->ShowCrossPromotionInterstitial(onFinish, location)) {
                // The display has taken the callback, so no request is marked open here and no
                // answer timer runs.
                ++m_tally.crossPromotionShown;
                AdEvents::SendAdStartedShowEvent();
                return;
            }
        if (ready) {
            // Everything about the request is stored before ShowInterstitial, because the provider
            // may report back inside that call and the handlers need the flags and the callback.
            m_interstitialOpen = true;
            m_interstitialOpened = false;
            const uint64_t request = ++m_interstitialRequest;
            m_interstitialCallback = std::move(onFinish);
            provider->ShowInterstitial(location);
            if (auto* other = m_crossPromotionCheckCanShow.Get()) other->OtherInsterstitialShown();
            AdEvents::SendAdStartedShowEvent();
            // The request may have ended already. If request 7 failed inside the show call and its
            // callback opened request 8, the numbers differ and no timer is started for 7; request
            // 8 has looked after its own.
            if (m_interstitialOpen && m_interstitialRequest == request)
                m_interstitialAnswerWait = StartRoutine(InterstitialAnswerWait(request));
            return;
        }
    }
    // Reports only a missing load. A refusal through the no-ads purchase, a cooldown or the
    // location's rule does not send this event.
    if (provider && m_adsEnabled && m_adsCheckCanShow && m_adsCheckCanShow->CanShowInterstitialAtLocation(location) &&
        !provider->IsInterstitialReady())
        SendLocationEvent("ad_interstitial_not_loaded", location);
    ++m_tally.interstitialsRefused;
    RunCallerCallback("interstitial finish", onFinish);
}

// The callback is moved out before it runs, since it may call TryToShowInterstitial and store the
// next one, which clearing the member afterwards would erase. A moved-from std::function has no
// guaranteed state, hence the explicit null.
void AdsManager::CallInterstitialCallback() {
    std::function<void()> callback = std::move(m_interstitialCallback);
    m_interstitialCallback = nullptr;
    RunCallerCallback("interstitial finish", callback);
}

// The location and the request number are kept: the events sent after this still name the
// location, and the number has to keep rising so that an old timer cannot match a new request.
void AdsManager::EndInterstitialRequest() {
    if (m_interstitialAnswerWait.IsRunning()) StopRoutine(m_interstitialAnswerWait);
    m_interstitialAnswerWait = {};
    m_interstitialOpen = false;
    m_interstitialOpened = false;
    m_adStarted = false;
}

// Covers a provider that neither opens the ad nor reports a failure; without it the request would
// stay open and block later ones.
Engine::Routine AdsManager::InterstitialAnswerWait(uint64_t request) {
    co_await Engine::WaitForSecondsRealtime(NO_ANSWER_WAIT);
    // The handle is cleared first because the failure below reaches EndInterstitialRequest, which
    // would otherwise stop the routine it is being called from.
    m_interstitialAnswerWait = {};
    if (m_interstitialOpen && !m_interstitialOpened && m_interstitialRequest == request)
        InterstitialShowFailEvent("0 : " + std::string(NO_ANSWER_ERROR));
}

// The pause keeps a provider whose loads fail again and again from being asked in a tight loop.
// The provider is read after the wait, so the current one is used.
Engine::Routine AdsManager::ReloadInterstitialAfterWait() {
    co_await Engine::WaitForSeconds(AD_RELOAD_WAIT_TIME);
    if (m_interstitialAdsProvider) m_interstitialAdsProvider->LoadInterstitial();
}

void AdsManager::InterstitialReadyEvent() { AdEvents::SendInterstitialAdAvailabilityEvent(true); }

void AdsManager::InterstitialLoadFailedEvent(const std::string& error) {
    (void)error;
    // A request that never opened ends with the failed load; one on screen is waited for.
    if (m_interstitialOpen && !m_interstitialOpened) {
        // State is cleared before the event and the callback, so a new request made from either is
        // not refused as already open.
        ++m_tally.interstitialsFailed;
        EndInterstitialRequest();
        AdEvents::SendAdFailedShowEvent();
        CallInterstitialCallback();
    }
    // Runs whether or not a request was waiting, as background loads fail too.
    StartRoutine(ReloadInterstitialAfterWait());
}

void AdsManager::InterstitialShowSuccessEvent() {
    SendLocationEvent("ad_interstitial_displayed", m_currentInterstitialLocation);
}

void AdsManager::InterstitialShowFailEvent(const std::string& error) {
    SendLocationEvent("ad_interstitial_show_failed", m_currentInterstitialLocation, "ads_provider_error", error);
    if (!m_interstitialOpen) return;  // its request ended already
    // The timeout of InterstitialAnswerWait also ends here. If the provider reports the same
    // failure later with no new request open, the check above stops it, so the failure is counted
    // and answered once.
    ++m_tally.interstitialsFailed;
    EndInterstitialRequest();
    if (m_interstitialAdsProvider) m_interstitialAdsProvider->LoadInterstitial();
    AdEvents::SendAdFailedShowEvent();
    CallInterstitialCallback();
}

void AdsManager::InterstitialAdClickedEvent() {
    RecordInterstitial(&SVAnalytics::AdSchema::SetInteractionClicked);
    SendLocationEvent("ad_interstitial_clicked", m_currentInterstitialLocation);
}

void AdsManager::InterstitialAdOpenedEvent() {
    RecordInterstitial(&SVAnalytics::AdSchema::SetInteractionShown);
    if (!m_interstitialOpen) return;
    // From now on a failed load no longer ends the request and the answer timer is stopped; it
    // takes a close or a failed show to end it.
    m_interstitialOpened = true;
    m_adStarted = true;
    if (m_interstitialAnswerWait.IsRunning()) StopRoutine(m_interstitialAnswerWait);
    m_interstitialAnswerWait = {};
}

void AdsManager::InterstitialAdClosedEvent(const std::string& adUnit) {
    (void)adUnit;
    RecordInterstitial(&SVAnalytics::AdSchema::SetInteractionClosed);
    if (!m_interstitialOpen) return;  // its request ended already
    // Ending first means that a listener or the caller can start the next interstitial from within
    // the calls below.
    EndInterstitialRequest();
    ++m_tally.interstitialsShown;
    if (auto* core = SVCore::Kestrun::Core()) {
        const int32_t watched = core->GetInt(INTERSTITIALS_WATCHED_KEY, 0);
        // At 2147483647 the count stays where it is, because adding 1 would overflow a signed
        // integer.
        if (watched < std::numeric_limits<int32_t>::max()) core->SetInt(INTERSTITIALS_WATCHED_KEY, watched + 1);
    }
    if (m_interstitialAdsProvider) m_interstitialAdsProvider->LoadInterstitial();
    // A listener of the first event may start another request and change the member; the copy
    // keeps both events on the ad that closed.
    const std::string location = m_currentInterstitialLocation;
    SendLocationEvent("ad_interstitial_closed", location);
    // The showing rules record the close before the caller goes on (and
    // perhaps asks for the next one).
    AdEvents::SendInterstitialAdShownEvent(location);
    AdEvents::SendAdShownEvent(location);
    CallInterstitialCallback();
}

// ---- rewarded videos ----

bool AdsManager::CanShowUserRequestedAd(const std::string& location) {
    return m_rewardAdsProvider && m_rewardAdsProvider->IsRewardedVideoAvailable(location);
}

// Neither the interstitial rules nor availability is tested here; a video that cannot play is
// expected to come back as a show failure. Every path that ends the request goes through
// EndRewardRequest.
void AdsManager::ShowUserRequestedAd(const std::string& location, std::function<void(VideoResult)> onFinish) {
    AdsProviderBase* provider = m_rewardAdsProvider;
    if (!provider) {
        // No provider: the caller hears at once; nothing started, nothing to end.
        ++m_tally.rewarded[static_cast<size_t>(VideoResult::Failed)];
        RunCallerCallback("reward callback", onFinish, VideoResult::Failed);
        return;
    }
    m_currentAdRewardLocation = location;
    SendLocationEvent("ad_reward_displayed", location);
    // A skip wait left from the previous request could otherwise end this one before its own wait
    // is over.
    if (m_skippedWaitRoutine.IsRunning()) StopRoutine(m_skippedWaitRoutine);
    m_skippedWaitRoutine = {};
    if (m_rewardedAnswerWait.IsRunning()) StopRoutine(m_rewardedAnswerWait);
    m_rewardedAnswerWait = {};
    // Each request starts with both marks clear; an earlier request's
    // callback is replaced without being called.
    m_rewardAdClosed = false;
    m_rewardAdRewarded = false;
    m_rewardRequestOpen = true;
    m_rewardOpened = false;
    // The number tells this request from later ones in the timer and in the check at the end of
    // this method.
    const uint64_t request = ++m_rewardRequest;
    m_adStarted = true;
    // Stored before the started event and the show call, either of which may lead back into the
    // handlers.
    m_userRequestedVideoCallback = std::move(onFinish);
    AdEvents::SendAdStartedShowEvent();
    provider->ShowRewardedVideo(location);

    const auto settings = GameSettingsAccess::GetGameSettings();
    const auto ads = settings ? settings->GetAdSettings() : nullptr;
    const IDelegate* del = Delegate();
    // The blocker needs both the setting and a live delegate that supplies a template; otherwise
    // the video is requested without one.
    if (ads && ads->rewardAdBlockerSettings && ads->rewardAdBlockerSettings->enabled && del)
        if (auto blockerTemplate = del->GetRewardAdBlocker()) {
            // Removing an earlier blocker keeps at most one tracked at a time.
            RemoveRewardAdBlocker();
            if (auto* blocker = SVUserInterface::PopUpBase::ShowPopup<SVCore::UI::RewardAdBlocker>(blockerTemplate)) {
                blocker->Init(this);
                m_rewardAdBlocker = blocker;
            }
        }
    // The timer starts only if this same request is still unanswered, as the provider may have
    // ended it during the show call.
    if (m_rewardRequestOpen && m_rewardRequest == request)
        m_rewardedAnswerWait = StartRoutine(RewardedAnswerWait(request));
}

Engine::Routine AdsManager::RewardedAnswerWait(uint64_t request) {
    co_await Engine::WaitForSecondsRealtime(NO_ANSWER_WAIT);
    // Cleared before the failure is raised, so that EndRewardRequest does not stop the routine
    // that is running it.
    m_rewardedAnswerWait = {};
    // While a blocker is up, its retries and give-up decide.
    if (m_rewardRequestOpen && !m_rewardOpened && m_rewardRequest == request && !m_rewardAdBlocker)
        RewardedVideoAdShowFailedEvent(0, NO_ANSWER_ERROR);
}

// Repeats the show call for the open request. Number, callback and marks are untouched, so however
// many retries there are, the caller gets one result.
void AdsManager::RetryRewardVideo() {
    if (!m_rewardRequestOpen || m_currentAdRewardLocation.empty() || !m_rewardAdsProvider) return;
    m_rewardAdsProvider->ShowRewardedVideo(m_currentAdRewardLocation);
}

// Giving up removes the blocker in any case, but reports a failure only while a request is open; a
// late call cannot answer a caller twice.
void AdsManager::KillRewardAdBlocker() {
    RemoveRewardAdBlocker();
    if (!m_rewardRequestOpen) return;
    EndRewardRequest(VideoResult::Failed);
}

void AdsManager::RemoveRewardAdBlocker() {
    // The reference gives null when the pop-up has been destroyed elsewhere, and then only the
    // member is reset.
    if (SVCore::UI::RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) Engine::Destroy(blocker->GetGameObject());
    m_rewardAdBlocker = {};
}

void AdsManager::CallRewardCallback(VideoResult result) {
    std::function<void(VideoResult)> callback = std::move(m_userRequestedVideoCallback);
    m_userRequestedVideoCallback = nullptr;
    // The result's numeric value is the index into the tally, so each VideoResult has to stay
    // within the array. The result counts even if no callback was given.
    ++m_tally.rewarded[static_cast<size_t>(result)];
    RunCallerCallback("reward callback", callback, result);
}

void AdsManager::EndRewardRequest(VideoResult result) {
    // State first, then the ad events, then the caller (who may ask for the next ad).
    if (m_skippedWaitRoutine.IsRunning()) StopRoutine(m_skippedWaitRoutine);
    m_skippedWaitRoutine = {};
    if (m_rewardedAnswerWait.IsRunning()) StopRoutine(m_rewardedAnswerWait);
    m_rewardedAnswerWait = {};
    m_rewardRequestOpen = false;
    m_rewardOpened = false;
    m_rewardAdClosed = false;
    m_rewardAdRewarded = false;
    m_adStarted = false;
    // Copied because a listener may start a new request, which overwrites the member while the
    // events for this one are still going out.
    const std::string location = m_currentAdRewardLocation;
    switch (result) {
        case VideoResult::Finished:
            RaiseDroppingExceptions([&] {
                AdEvents::SendRewardAdShownEvent(location);
                AdEvents::SendAdShownEvent(location);
            });
            break;
        case VideoResult::Skipped:
            RaiseDroppingExceptions([&] {
                // A skipped video raises the general shown event as well, but not the rewarded
                // one, so listeners can tell the two endings apart.
                AdEvents::SendRewardAdSkipped(location);
                AdEvents::SendAdShownEvent(location);
            });
            SendLocationEvent("ad_reward_skipped", location);
            break;
        // Covers a failure with or without a connection; only the caller's result tells them
        // apart.
        default: AdEvents::SendAdFailedShowEvent(); break;
    }
    CallRewardCallback(result);
}

void AdsManager::CompleteRewardedVideo() { EndRewardRequest(VideoResult::Finished); }

// Gives a reward that arrives after the close time to count. If it comes within the wait, the
// request ends as Finished and this routine is stopped; if not, it ends as Skipped.
Engine::Routine AdsManager::SkippedWait() {
    co_await Engine::WaitForSeconds(REWARD_FAILED_WAIT);
    // The handle goes first, as EndRewardRequest stops a skip wait that it finds running.
    m_skippedWaitRoutine = {};
    if (m_rewardAdClosed && m_rewardRequestOpen) EndRewardRequest(VideoResult::Skipped);
}

void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    AdEvents::SendRewardAdAvailabilityEvent(available);
}

void AdsManager::RewardedVideoAdOpenedEvent() {
    RecordReward(&SVAnalytics::AdSchema::SetInteractionShown);
    if (!m_rewardRequestOpen) return;
    // An opened video is an answer, so the timer no longer fails the request and the blocker has
    // done its work.
    m_rewardOpened = true;
    m_adStarted = true;
    RemoveRewardAdBlocker();
    if (m_rewardedAnswerWait.IsRunning()) StopRoutine(m_rewardedAnswerWait);
    m_rewardedAnswerWait = {};
}

void AdsManager::RewardedVideoClickedEvent(const AdPlacement& placement) {
    (void)placement;
    RecordReward(&SVAnalytics::AdSchema::SetInteractionClicked);
}

void AdsManager::RewardedVideoAdRewardedEvent(const AdPlacement& placement) {
    (void)placement;
    RecordReward(&SVAnalytics::AdSchema::SetInteractionRewarded);
    SendLocationEvent("ad_reward_rewarded", m_currentAdRewardLocation);
    if (!m_rewardRequestOpen) return;  // a stale reward marks nothing
    // Reward and close may come in either order, and the second to arrive completes the request.
    // Reward then close finishes in RewardedVideoAdClosedEvent; close then reward finishes here,
    // before the skip wait runs out.
    if (m_rewardAdClosed)
        CompleteRewardedVideo();
    else
        m_rewardAdRewarded = true;
}

void AdsManager::RewardedVideoAdClosedEvent() {
    RecordReward(&SVAnalytics::AdSchema::SetInteractionClosed);
    SendLocationEvent("ad_reward_closed", m_currentAdRewardLocation);
    if (!m_rewardRequestOpen) return;
    if (m_rewardAdRewarded) {
        CompleteRewardedVideo();
        return;
    }
    if (m_rewardAdClosed) return;  // the skip wait runs already
    // A close alone does not decide the result; the mark lets a late reward complete the request
    // while the wait runs.
    m_rewardAdClosed = true;
    m_skippedWaitRoutine = StartRoutine(SkippedWait());
}

void AdsManager::RewardedVideoAdSkippedEvent() {
    RecordReward(&SVAnalytics::AdSchema::SetInteractionSkipped);
    if (!m_rewardRequestOpen) {
        SendLocationEvent("ad_reward_skipped", m_currentAdRewardLocation);
        return;
    }
    EndRewardRequest(VideoResult::Skipped);
}

void AdsManager::RewardedVideoAdShowFailedEvent(int32_t errorCode, const std::string& error) {
    RecordReward(&SVAnalytics::AdSchema::SetInteractionFailed);
    // Code and text are joined without a separator: code 7 with the text "timeout" is sent as
    // "7timeout".
    SendLocationEvent("ad_reward_failed", m_currentAdRewardLocation, "message", std::to_string(errorCode) + error);
    if (!m_rewardRequestOpen) return;  // its request ended already
    VideoResult result = VideoResult::Failed;
    // Without a connection the request ends at once, even if a blocker is up and could have
    // retried.
    if (errorCode == ERROR_CODE_NO_INTERNET) {
        RemoveRewardAdBlocker();
        result = VideoResult::FailedNoInternet;
    } else if (SVCore::UI::RewardAdBlocker* blocker = m_rewardAdBlocker.Get()) {
        // The blocker hears of the failure before it is asked whether it has finished, so this
        // failure is part of its answer.
        blocker->AdShowFailed();
        // Still retrying: the request stays open for its retry or give-up.
        if (!blocker->IsFinished()) return;
        RemoveRewardAdBlocker();
    }
    // Reached with no blocker, with one that has finished, or without a connection; the caller
    // gets its single result here.
    EndRewardRequest(result);
}

}  // namespace SVAds
