#pragma once
// The cross-promotion display as the ad manager sees it: the four operations
// an interstitial request asks of it. The cross-promotion module implements
// it and the start-up sequence hands it over (AdsManager::SetCrossPromotionDisplay);
// the manager holds it through a handle, so a display that is gone reads as none.

#include <functional>
#include <string>

#include "core/handles/handle_target.h"

namespace SVAds {

class ICrossPromotionInterstitialDisplay : public SVCore::HandleTarget {
public:
    virtual ~ICrossPromotionInterstitialDisplay() = default;
    // The cross-promotion interstitial may show now.
    virtual bool CanShowCrossPromotionInterstitial() = 0;
    virtual bool IsCrossPromotionCoolingDown() = 0;
    // Shows it (onFinish runs when its pop-up closes); answers whether it showed.
    virtual bool ShowCrossPromotionInterstitial(std::function<void()> onFinish, const std::string& location) = 0;
    // A provider interstitial was shown (it counts toward the spacing).
    virtual void OtherInsterstitialShown() = 0;
};

}  // namespace SVAds
