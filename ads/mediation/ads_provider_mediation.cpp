/*
 * Translates the manager's ad operations into calls on the mediation service, and the service's
 * callbacks into class-wide provider events. Init finds or adds the dispatch component; each Deal
 * method then installs its callbacks and initialises its ad unit. Show results come back through
 * those callbacks, except for an interstitial with nothing ready, whose failure is raised here.
 * Banner size and position are kept here until LoadBanner passes them on.
 */
#include "ads/mediation/ads_provider_mediation.h"

#include <utility>

#include "core/device/vendor_id.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace SVAds {

AdsProviderMediation::AdsProviderMediation(std::string appKey) : m_appKey(std::move(appKey)) {}

// Static, so a waterfall check can ask before an adapter exists.
void AdsProviderMediation::CanUseProvider(const std::function<void(bool)>& callback) {
    if (callback) callback(true);
}

bool AdsProviderMediation::IsValidAppKey(std::string_view appKey) {
    if (appKey.size() != APP_KEY_LENGTH) return false;
    // Upper-case digits are refused: "12ab34cd" passes, "12AB34CD" does not.
    for (char c : appKey)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void AdsProviderMediation::Init(Engine::GameObject* parentObject) {
    // Comes before the null check, so the user id is set even when there is no parent object.
    Service::SetUserId(SVCore::Utils::VendorID::get());
    if (!parentObject) return;
    AdMediationDispatch* dispatch = parentObject->GetComponent<AdMediationDispatch>();
    // An existing component is reused, because a second one would hand the service the same
    // frame's delta twice and shorten its delays.
    if (!dispatch) dispatch = parentObject->AddComponent<AdMediationDispatch>();
    m_dispatch = dispatch;
}

void AdsProviderMediation::InitAdUnit(const std::string& adUnit) {
    // Checked per ad unit rather than at construction, so a malformed key logs one error for each
    // ad type dealt. The callbacks are installed by then, but the unit stays uninitialised.
    if (!IsValidAppKey(m_appKey)) {
        // The key itself stays out of the log.
        Engine::Log::Error("Ad mediation: malformed application key (" + std::to_string(m_appKey.size()) +
                           " characters, expected 8 lower-case hexadecimal); ad unit " + adUnit + " not initialised");
        return;
    }
    Service::Init(m_appKey, {adUnit});
}

void AdsProviderMediation::DealInterstial() {
    Service::InterstitialCallbacks callbacks;
    callbacks.ready = [] { OnInterstitialAdReady(); };
    callbacks.loadFailed = [](const Service::Error& error) { OnInterstitialAdLoadFailed(error.description); };
    callbacks.showSucceeded = [] { OnInterstitialAdShowSucceeded(); };
    callbacks.showFailed = [](const Service::Error& error) {
        // The event carries a single text, so code and description are joined, as in "509 : No ads
        // to show". The rewarded failure event keeps them apart.
        OnInterstitialAdShowFailed(std::to_string(error.code) + " : " + error.description);
    };
    callbacks.clicked = [] { OnInterstitialAdClicked(); };
    callbacks.opened = [] { OnInterstitialAdOpened(); };
    callbacks.closed = [] { OnInterstitialAdClosed(""); };
    // Installed before the ad unit is initialised, so that nothing the service reports from then
    // on finds its handlers missing.
    Service::SetInterstitialCallbacks(std::move(callbacks));
    InitAdUnit(Service::INTERSTITIAL);
}

void AdsProviderMediation::DealRewards() {
    Service::RewardedCallbacks callbacks;
    callbacks.opened = [] { OnRewardedVideoAdOpened(); };
    callbacks.closed = [] { OnRewardedVideoAdClosed(); };
    callbacks.started = [] { OnRewardedVideoAdStarted(); };
    callbacks.ended = [] { OnRewardedVideoAdEnded(); };
    callbacks.rewarded = [](const Service::Placement& p) {
        // Rebuilt as the module's own placement type, which keeps the service's type out of the
        // event's listeners.
        OnRewardedVideoAdRewarded(AdPlacement(p.placementName, p.rewardName, p.rewardAmount));
    };
    callbacks.clicked = [](const Service::Placement& p) {
        OnRewardedVideoAdClicked(AdPlacement(p.placementName, p.rewardName, p.rewardAmount));
    };
    callbacks.showFailed = [](const Service::Error& error) {
        OnRewardedVideoAdShowFailed(error.code, error.description);
    };
    callbacks.availabilityChanged = [](bool available) { OnRewardedVideoAvailabilityChanged(available); };
    Service::SetRewardedCallbacks(std::move(callbacks));
    InitAdUnit(Service::REWARDED_VIDEO);
}

void AdsProviderMediation::DealBanners() {
    Service::BannerCallbacks callbacks;
    callbacks.loaded = [] { OnBannerAdLoaded(); };
    callbacks.loadFailed = [](const Service::Error& error) { OnBannerAdLoadFailed(error.description); };
    callbacks.clicked = [] { OnBannerAdClicked(); };
    callbacks.screenPresented = [] { OnBannerAdScreenPresented(); };
    callbacks.screenDismissed = [] { OnBannerAdScreenDismissed(); };
    callbacks.leftApplication = [] { OnBannerAdLeftApplication(); };
    Service::SetBannerCallbacks(std::move(callbacks));
    InitAdUnit(Service::BANNER);
}

void AdsProviderMediation::LoadInterstitial() {
    // An interstitial that is already loaded is kept instead of being requested again.
    if (!Service::IsInterstitialReady()) Service::LoadInterstitial();
}

bool AdsProviderMediation::IsInterstitialReady() { return Service::IsInterstitialReady(); }

void AdsProviderMediation::ShowInterstitial(const std::string& location) {
    if (Service::IsInterstitialReady()) {
        Service::ShowInterstitial(location);
        return;
    }
    // This load serves a later request; the current one still ends as a show failure.
    Service::LoadInterstitial();
    // The service says nothing here; the manager hears of the failure once
    // this call has returned, and without a dispatch component at once.
    auto report = [] {
        OnInterstitialAdShowFailed(std::to_string(NOTHING_READY_CODE) + " : " + NOTHING_READY_TEXT);
    };
    // Empty when Init was given no object or the component has been destroyed; the report then
    // runs inside this call, so a caller must have its request state set before showing.
    if (AdMediationDispatch* dispatch = m_dispatch.Get())
        dispatch->Post(report);
    else
        report();
}

bool AdsProviderMediation::IsInterstitialPlacementCapped(const std::string& location) {
    return Service::IsInterstitialPlacementCapped(location);
}

bool AdsProviderMediation::IsRewardedVideoAvailable(const std::string& location) {
    // A capped placement answers false even if a video is loaded. Without a location the cap check
    // is skipped and general availability decides.
    if (!location.empty() && Service::IsRewardedVideoPlacementCapped(location)) return false;
    return Service::IsRewardedVideoAvailable();
}

void AdsProviderMediation::ShowRewardedVideo(const std::string& location) { Service::ShowRewardedVideo(location); }

void AdsProviderMediation::HandleApplicationPause(bool isPaused) { Service::OnApplicationPause(isPaused); }

void AdsProviderMediation::SetConsent(bool consented) { Service::SetConsent(consented); }

void AdsProviderMediation::SetBannerSize(BannerSize size) {
    // Sizes not listed in the switch fall back to the regular banner.
    Service::BannerSize mapped = Service::BannerSize::BANNER;
    switch (size) {
        case BannerSize::LARGE: mapped = Service::BannerSize::LARGE; break;
        case BannerSize::RECTANGULAR: mapped = Service::BannerSize::RECTANGLE; break;
        case BannerSize::SMART: mapped = Service::BannerSize::SMART; break;
        default: break;
    }
    // Compared with the last size set, and the flag stays up until DestroyBanner: going from
    // BANNER to LARGE and back to BANNER still leaves it true.
    if (mapped != m_bannerSize) m_bannerSizeChanged = true;
    m_bannerSize = mapped;
}

void AdsProviderMediation::LoadBanner() {
    // LARGE and SMART have no placement name, so the service receives an empty optional for them.
    std::optional<std::string> placement;
    if (m_bannerSize == Service::BannerSize::BANNER) placement = "REGULAR";
    if (m_bannerSize == Service::BannerSize::RECTANGLE) placement = "RECTANGULAR";
    // The position crosses as its bare enum number, so renumbering BannerPosition would change
    // what the service is told.
    Service::LoadBanner(m_bannerSize, static_cast<int32_t>(m_bannerPosition), placement);
}

void AdsProviderMediation::DestroyBanner() {
    Service::DestroyBanner();
    m_bannerSizeChanged = false;
}

}  // namespace SVAds
