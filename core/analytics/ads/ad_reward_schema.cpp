/*
 * Passes the rewarded event name and mediator to AdSchema, which stores the mediator.
 */
#include "core/analytics/ads/ad_reward_schema.h"

namespace SVAnalytics {

AdRewardSchema::AdRewardSchema(const std::string& mediator) : AdSchema(EVENT_NAME, mediator) {}

}  // namespace SVAnalytics
