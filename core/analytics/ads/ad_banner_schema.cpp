/*
 * Passes the banner event name and mediator to AdSchema, which stores the mediator.
 */
#include "core/analytics/ads/ad_banner_schema.h"

namespace SVAnalytics {

AdBannerSchema::AdBannerSchema(const std::string& adMediator) : AdSchema(EVENT_NAME, adMediator) {}

}  // namespace SVAnalytics
