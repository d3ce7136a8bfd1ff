#pragma once
// AdRewardSchema: the closed record "ad_reward" of one rewarded-video
// interaction (see AdSchema), naming the mediation service that served it.

#include <string>

#include "core/analytics/ads/ad_schema.h"

namespace SVAnalytics {

class AdRewardSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward";

    explicit AdRewardSchema(const std::string& mediator);
};

}  // namespace SVAnalytics
