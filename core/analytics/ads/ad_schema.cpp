/*
 * Fills the part shared by the advertisement records: construction stores the mediator, then
 * setters add the interaction, bid and provider through SetTyped. The six interaction setters
 * write the same key, so one record describes one interaction.
 */
#include "core/analytics/ads/ad_schema.h"

#include <utility>

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

AdSchema::AdSchema(std::string eventName, const std::string& mediator) : ClosedSchema(std::move(eventName)) {
    // Set without an empty check, unlike the texts in AdImpressionSchema.
    SetTyped<Keys::AppAdContext>(mediator);
}

void AdSchema::SetInteractionClicked() { SetTyped<Keys::AppAdType>("clicked"); }
void AdSchema::SetInteractionShown() { SetTyped<Keys::AppAdType>("shown"); }
void AdSchema::SetInteractionClosed() { SetTyped<Keys::AppAdType>("closed"); }
void AdSchema::SetInteractionSkipped() { SetTyped<Keys::AppAdType>("skipped"); }
void AdSchema::SetInteractionRewarded() { SetTyped<Keys::AppAdType>("rewarded"); }
void AdSchema::SetInteractionFailed() { SetTyped<Keys::AppAdType>("failed"); }
void AdSchema::SetBidUSD(float bid) { SetTyped<Keys::AppAdBid>(bid); }
void AdSchema::SetAdProvider(const std::string& adProvider) { SetTyped<Keys::AppAdProvider>(adProvider); }

}  // namespace SVAnalytics
