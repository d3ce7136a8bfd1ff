#pragma once
// IAPCompleteSchema: the closed record "iap_complete" of one completed
// real-money purchase: the product code, its currency and price, and in
// "app_iap_context" whether the store restored an earlier purchase
// ("restored") or the player bought it now ("purchased").

#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class IAPCompleteSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "iap_complete";
    static constexpr const char* CONTEXT_PURCHASED = "purchased";
    static constexpr const char* CONTEXT_RESTORED = "restored";

    // `flag`: true for a purchase the store restored.
    IAPCompleteSchema(const std::string& productCode, bool flag, const std::string& currencyCode, float price);
};

}  // namespace SVAnalytics
