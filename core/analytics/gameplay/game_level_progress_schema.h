#pragma once
// GameLevelProgressSchema: the closed record "game_level_progress" of a
// stage started, completed or failed: the level and stage numbers and the
// state's name in lower case ("game_stage_context": "start", "complete",
// "fail").

#include <cstdint>
#include <string>

#include "core/analytics/closed_schema.h"
#include "core/facade/module_interfaces.h"

namespace SVAnalytics {

class GameLevelProgressSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_level_progress";

    // The named-event router's progression states, so that one value feeds both.
    using ProgressState = SVCore::IAnalyticsHandler::ProgressState;
    // The state's name in lower case; the number's decimal text for a value
    // outside the declared ones.
    static std::string StateName(ProgressState progressState);

    GameLevelProgressSchema(int32_t level, int32_t stage, ProgressState progressState);
};

}  // namespace SVAnalytics
