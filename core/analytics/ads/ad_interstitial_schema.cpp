/*
 * Passes the interstitial event name and mediator to AdSchema, which stores the mediator.
 */
#include "core/analytics/ads/ad_interstitial_schema.h"

namespace SVAnalytics {

AdInterstitialSchema::AdInterstitialSchema(const std::string& mediator) : AdSchema(EVENT_NAME, mediator) {}

}  // namespace SVAnalytics
