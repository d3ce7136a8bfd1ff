#pragma once
// PlayerInteractionSchema: the closed record "player_interaction" of one
// thing the player did with a system: its context ("app_action_context",
// e.g. "Audio Music"), the action's declared name ("app_action_type") and a
// value ("app_action_value").

#include <cstdint>
#include <string>
#include <string_view>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class PlayerInteractionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_interaction";

    enum class InteractionAction : int32_t {
        TOGGLED = 0,
        COLLECT = 1,
        DOUBLE = 2,
        TRIPLE = 3,
        ACCEPT = 4,
        DECLINE = 5,
        CORRECT = 6,
        WRONG = 7,
        NONE = 8,
    };
    // The action's name as declared ("TOGGLED"); the number's decimal text
    // for a value outside the declared ones.
    static std::string ActionName(InteractionAction action);

    PlayerInteractionSchema(const std::string& systemInteractWith, InteractionAction interactionAction,
                            int32_t value);
};

}  // namespace SVAnalytics
