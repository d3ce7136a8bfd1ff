/*
 * Builds the whole purchase record in its constructor.
 */
#include "core/analytics/economy/iap_complete_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

IAPCompleteSchema::IAPCompleteSchema(const std::string& productCode, bool flag, const std::string& currencyCode,
                                     float price)
    : ClosedSchema(EVENT_NAME) {
    // The flag is stored as text: true gives "restored", false gives "purchased", and no separate
    // boolean key is written.
    SetTyped<Keys::AppIAPContext>(flag ? CONTEXT_RESTORED : CONTEXT_PURCHASED);
    SetTyped<Keys::AppIAPID>(productCode);
    SetTyped<Keys::AppIAPCurrency>(currencyCode);
    SetTyped<Keys::AppIAPPrice>(price);
}

}  // namespace SVAnalytics
