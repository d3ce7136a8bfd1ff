#pragma once
// AdBannerSchema: the closed record "ad_banner" of one banner advertisement
// interaction (see AdSchema), naming the mediation service that served it.

#include <string>

#include "core/analytics/ads/ad_schema.h"

namespace SVAnalytics {

class AdBannerSchema : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_banner";

    explicit AdBannerSchema(const std::string& adMediator);
};

}  // namespace SVAnalytics
