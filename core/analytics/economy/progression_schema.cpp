/*
 * Stores the name at construction and the two optional values through setters, which must run
 * before the record is sent; an unset one leaves its key absent.
 */
#include "core/analytics/economy/progression_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

ProgressionSchema::ProgressionSchema(const std::string& itemName) : ClosedSchema(EVENT_NAME) {
    SetTyped<Keys::AppActionType>(itemName);
}

void ProgressionSchema::SetDescription(const std::string& desc) { SetTyped<Keys::AppActionContext>(desc); }

void ProgressionSchema::SetValue(int32_t val) { SetTyped<Keys::AppActionValue>(val); }

}  // namespace SVAnalytics
