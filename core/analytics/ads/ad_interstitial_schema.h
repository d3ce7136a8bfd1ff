#pragma once
// AdInterstitialSchema: the closed record "ad_interstitial" of one interstitial advertisement
// interaction (see AdSchema), naming the mediation service that served it.

#include <string>

#include "core/analytics/ads/ad_schema.h"

namespace SVAnalytics {

class AdInterstitialSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_interstitial";

    explicit AdInterstitialSchema(const std::string& mediator);
};

}  // namespace SVAnalytics
