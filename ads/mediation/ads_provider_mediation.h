#pragma once
// The adapter between the ad manager and the outside ad-mediation service
// (platform/services/ad_mediation_service.h). The manager keeps one instance
// for every ad type whose waterfall names PROVIDER_NAME; it translates the
// manager's operations into service calls and the service's callbacks into
// the class-wide provider events. It deals no playable ads.
//
// The service is initialised once per ad type taken on, always with the
// application key given at construction (8 lower-case hexadecimal
// characters); a malformed key initialises no ad unit and logs an error.
// The service's callbacks raise only class-wide events, so they hold nothing
// of this adapter.

#include <functional>
#include <string>
#include <string_view>

#include "ads/mediation/ad_mediation_dispatch.h"
#include "ads/providers/ads_provider_base.h"
#include "engine/ref.h"
#include "platform/services/ad_mediation_service.h"

namespace SVAds {

class AdsProviderMediation : public AdsProviderBase {
public:
    static constexpr const char* PROVIDER_NAME = "IronSource";
    static constexpr size_t APP_KEY_LENGTH = 8;
    // Reported when nothing was ready to show.
    static constexpr int32_t NOTHING_READY_CODE = 509;
    static constexpr const char* NOTHING_READY_TEXT = "No ads to show";

    explicit AdsProviderMediation(std::string appKey);

    // Answers true at once.
    static void CanUseProvider(const std::function<void(bool)>& callback);
    static bool IsValidAppKey(std::string_view appKey);

    void Init(Engine::GameObject* parentObject) override;
    void InitAdUnit(const std::string& adUnit);
    std::string GetProviderName() const override { return PROVIDER_NAME; }
    void DealInterstial() override;
    void DealRewards() override;
    void DealBanners() override;
    void DealPlayable() override {}
    void HandleDisabled() override {}
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    // Nothing ready: asks for a load and reports a show failure once this
    // call has returned (in the next frame's dispatch).
    void ShowInterstitial(const std::string& location) override;
    bool IsInterstitialPlacementCapped(const std::string& location) override;
    bool IsRewardedVideoAvailable(const std::string& location) override;
    void ShowRewardedVideo(const std::string& location) override;
    void HandleApplicationPause(bool isPaused) override;
    void SetConsent(bool consented) override;
    void SetBannerPosition(BannerPosition position) override { m_bannerPosition = position; }
    void SetBannerSize(BannerSize size) override;
    void LoadBanner() override;
    void DestroyBanner() override;

    bool BannerSizeChanged() const { return m_bannerSizeChanged; }

private:
    using Service = Platform::AdMediationService;

    std::string m_appKey;
    Service::BannerSize m_bannerSize = Service::BannerSize::BANNER;
    BannerPosition m_bannerPosition = BannerPosition::BOTTOM;
    bool m_bannerSizeChanged = false;
    // On the manager's object; none once the engine destroyed it.
    Engine::Ref<AdMediationDispatch> m_dispatch;
};

}  // namespace SVAds
