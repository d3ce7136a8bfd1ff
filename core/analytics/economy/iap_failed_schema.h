#pragma once
// IAPFailedSchema: the closed record "iap_failed" of one real-money purchase
// that failed: the store's reason ("app_iap_context"), the product code, its
// currency and price.

#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class IAPFailedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "iap_failed";

    IAPFailedSchema(const std::string& productCode, const std::string& error, const std::string& currencyCode,
                    float price);
};

}  // namespace SVAnalytics
