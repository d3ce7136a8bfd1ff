#pragma once
// AdImpressionSchema: the closed record "ad_impression" of one paid ad
// impression as the mediation service reports it. Every text that is not
// empty and every number that is present is recorded; the others are left
// out of the record.
//
// The group's name goes under "app_ad_group_type" and its type under
// "app_ad_group_name": the stream's readers take the keys in that order.
//
//     AdImpressionSchema::Impression impression;
//     impression.adUnitID = "unit-1";
//     impression.publisherRevenue = 0.0125;
//     Kestrun::Analytics()->AddEvent(AdImpressionSchema(impression));

#include <cstdint>
#include <optional>
#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class AdImpressionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_impression";

    // The impression's facts, in the order they are recorded; named fields
    // so that sixteen values cannot change places unnoticed.
    struct Impression {
        std::string appVersion;
        std::string adUnitID;
        std::string adUnitName;
        std::string adUnitFormat;
        std::string impressionID;
        std::string currency;
        std::optional<double> publisherRevenue;
        std::string adGroupID;
        std::string adGroupName;
        std::string adGroupType;
        std::optional<int32_t> adGroupPriority;
        std::string country;
        std::string precision;
        std::string networkName;
        std::string networkPlacementID;
        std::string jsonRepresentation;
    };

    explicit AdImpressionSchema(const Impression& impression);
};

}  // namespace SVAnalytics
