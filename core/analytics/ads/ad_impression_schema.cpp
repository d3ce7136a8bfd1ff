/*
 * Turns one Impression into a closed record, field by field in declaration order, leaving out what
 * is absent. Text passes through one helper that drops empty strings, while numbers arrive as
 * optionals and are tested for presence.
 */
#include "core/analytics/ads/ad_impression_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

AdImpressionSchema::AdImpressionSchema(const Impression& impression) : ClosedSchema(EVENT_NAME) {
    // The unnamed first argument carries only the key type, so P is deduced from a tag such as
    // Keys::AppAdCountry{}.
    auto text = [this]<class P>(P, const std::string& value) {
        if (!value.empty()) SetTyped<P>(value);
    };
    text(Keys::AppAdVersion{}, impression.appVersion);
    text(Keys::AppAdUnitID{}, impression.adUnitID);
    text(Keys::AppAdUnitName{}, impression.adUnitName);
    text(Keys::AppAdUnitFormat{}, impression.adUnitFormat);
    text(Keys::AppAdImpressionID{}, impression.impressionID);
    text(Keys::AppAdCurrency{}, impression.currency);
    // Presence is tested, not value: a revenue of 0.0 is still recorded.
    if (impression.publisherRevenue) SetTyped<Keys::AppAdPublisherRevenue>(*impression.publisherRevenue);
    text(Keys::AppAdGroupID{}, impression.adGroupID);
    text(Keys::AppAdGroupType{}, impression.adGroupName);
    text(Keys::AppAdGroupName{}, impression.adGroupType);
    if (impression.adGroupPriority) SetTyped<Keys::AppAdGroupPriority>(*impression.adGroupPriority);
    text(Keys::AppAdCountry{}, impression.country);
    text(Keys::AppAdPrecision{}, impression.precision);
    text(Keys::AppAdNetworkName{}, impression.networkName);
    text(Keys::AppAdNetworkPlacementID{}, impression.networkPlacementID);
    text(Keys::AppAdMopubJson{}, impression.jsonRepresentation);
}

}  // namespace SVAnalytics
