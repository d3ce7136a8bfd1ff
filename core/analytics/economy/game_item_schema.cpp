/*
 * Stores the three arguments unchecked at construction, so a quantity of 0 is recorded like any
 * other number.
 */
#include "core/analytics/economy/game_item_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

GameItemSchema::GameItemSchema(const std::string& itemID, int32_t quantity, const std::string& context)
    : ClosedSchema(EVENT_NAME) {
    SetTyped<Keys::GameItemContext>(context);
    SetTyped<Keys::GameItemType>(itemID);
    SetTyped<Keys::GameItemValue>(quantity);
}

}  // namespace SVAnalytics
