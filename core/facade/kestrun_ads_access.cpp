/*
 * Turns each advertising request into one call on the module behind the handle. The handle is read
 * afresh in each method and the pointer is kept only for that call, so a module destroyed between
 * two calls is noticed by the next one.
 */
#include <utility>

#include "core/facade/kestrun.h"

namespace SVCore {

bool Kestrun::AdsAccess::CanShowInterstitialAd(const std::string& location) const {
    IAdsManager* ads = m_adsManager.Get();
    return ads && ads->CanShowIntersitial(location);
}

void Kestrun::AdsAccess::ShowInterstitialAd(const std::string& location, std::function<void()> interstitalFinished) {
    // The callback is moved on only when the module is live; otherwise it is destroyed without
    // running, so a caller must not rely on it alone to continue.
    if (IAdsManager* ads = m_adsManager.Get()) ads->TryToShowInterstitial(location, std::move(interstitalFinished));
}

bool Kestrun::AdsAccess::CanShowRewardAd(const std::string& location) const {
    IAdsManager* ads = m_adsManager.Get();
    return ads && ads->CanShowUserRequestedAd(location);
}

void Kestrun::AdsAccess::ShowRewardAd(const std::string& location, std::function<void(VideoResult)> rewardAdFinished) {
    if (IAdsManager* ads = m_adsManager.Get()) ads->ShowUserRequestedAd(location, std::move(rewardAdFinished));
}

void Kestrun::AdsAccess::SetBannerAdsEnabled(bool enabled) {
    if (IAdsManager* ads = m_adsManager.Get()) ads->EnableBannerAds(enabled);
}

void Kestrun::AdsAccess::SetBannerSizeToRegular() {
    if (IAdsManager* ads = m_adsManager.Get()) ads->SetBannerSizeToRegular();
}

void Kestrun::AdsAccess::SetBannerSizeToRectangular() {
    if (IAdsManager* ads = m_adsManager.Get()) ads->SetBannerSizeToRectangular();
}

bool Kestrun::AdsAccess::IsAdShowing() const {
    IAdsManager* ads = m_adsManager.Get();
    return ads && ads->AdStarted();
}

}  // namespace SVCore
