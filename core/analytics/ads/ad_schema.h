#pragma once
// AdSchema: the closed record of one thing an advertisement did, the base of
// the banner, interstitial and rewarded-video records. The interaction names
// it ("app_ad_type": "clicked", "shown", "closed", "skipped", "rewarded",
// "failed"); the ad's bid in dollars and the provider that served it may be
// added.

#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class AdSchema : public ClosedSchema {
public:
    void SetInteractionClicked();
    void SetInteractionShown();
    void SetInteractionClosed();
    void SetInteractionSkipped();
    void SetInteractionRewarded();
    void SetInteractionFailed();
    void SetBidUSD(float bid);
    void SetAdProvider(const std::string& adProvider);

protected:
    // `mediator`: the mediation service that served the ad ("app_ad_context").
    AdSchema(std::string eventName, const std::string& mediator);
};

}  // namespace SVAnalytics
