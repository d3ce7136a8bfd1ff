/*
 * Builds a stage progress record in its constructor, turning the state into text through
 * StateName.
 */
#include "core/analytics/gameplay/game_level_progress_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

std::string GameLevelProgressSchema::StateName(ProgressState progressState) {
    switch (progressState) {
        case ProgressState::START: return "start";
        case ProgressState::COMPLETE: return "complete";
        case ProgressState::FAIL: return "fail";
    }
    // Reached when a number outside the enumeration was cast to ProgressState: 7 gives "7", so the
    // record still shows what was passed.
    return std::to_string(static_cast<int32_t>(progressState));
}

GameLevelProgressSchema::GameLevelProgressSchema(int32_t level, int32_t stage, ProgressState progressState)
    : ClosedSchema(EVENT_NAME) {
    SetTyped<Keys::GameLevelValue>(level);
    SetTyped<Keys::GameStageValue>(stage);
    SetTyped<Keys::GameStageContext>(StateName(progressState));
}

}  // namespace SVAnalytics
