/*
 * Builds the whole failure record in its constructor.
 */
#include "core/analytics/economy/iap_failed_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

IAPFailedSchema::IAPFailedSchema(const std::string& productCode, const std::string& error,
                                 const std::string& currencyCode, float price)
    : ClosedSchema(EVENT_NAME) {
    // The reason shares its key with iap_complete's "purchased" and "restored", so readers must
    // check the event name first.
    SetTyped<Keys::AppIAPContext>(error);
    SetTyped<Keys::AppIAPID>(productCode);
    SetTyped<Keys::AppIAPCurrency>(currencyCode);
    SetTyped<Keys::AppIAPPrice>(price);
}

}  // namespace SVAnalytics
