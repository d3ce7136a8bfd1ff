/*
 * Builds a three-value record in the constructor, turning the action into text through a table
 * indexed by its number.
 */
#include "core/analytics/player_interaction_schema.h"

#include <array>

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

std::string PlayerInteractionSchema::ActionName(InteractionAction action) {
    // The order must follow the enumerators' values, as position is the only link: 3 gives
    // "TRIPLE".
    static constexpr std::array<const char*, 9> NAMES = {"TOGGLED", "COLLECT", "DOUBLE",  "TRIPLE", "ACCEPT",
                                                         "DECLINE", "CORRECT", "WRONG", "NONE"};
    const auto index = static_cast<int32_t>(action);
    // A cast can put other numbers in the enum; 9 becomes "9" instead of reading past the table.
    if (index < 0 || index >= static_cast<int32_t>(NAMES.size())) return std::to_string(index);
    return NAMES[static_cast<std::size_t>(index)];
}

PlayerInteractionSchema::PlayerInteractionSchema(const std::string& systemInteractWith,
                                                 InteractionAction interactionAction, int32_t value)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<Keys::AppActionContext>(systemInteractWith);
    SetDictValue<Keys::AppActionType>(ActionName(interactionAction));
    SetDictValue<Keys::AppActionValue>(value);
}

}  // namespace SVAnalytics
