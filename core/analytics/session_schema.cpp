/*
 * Converts the session state to text and stores it as the record's context during construction;
 * sending is left to the caller.
 */
#include "core/analytics/session_schema.h"

namespace SVAnalytics {

namespace Keys = AnalyticParameterTypes;

std::string SessionSchema::StateName(State state) {
    switch (state) {
        case State::STARTED: return "STARTED";
        case State::ENDED: return "ENDED";
    }
    return std::to_string(static_cast<int32_t>(state));
}

SessionSchema::SessionSchema(State state) : BaseSchema(EVENT_NAME) {
    SetTyped<Keys::AppActionContext>(StateName(state));
}

}  // namespace SVAnalytics
