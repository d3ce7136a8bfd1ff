#pragma once
// SessionSchema: the record "app_session" the schema-record manager sends
// when the application is resumed ("app_action_context": "STARTED") and when
// it is paused ("ENDED"). Neither open nor closed: only the manager sends it.

#include <cstdint>
#include <string>

#include "core/analytics/base_schema.h"

namespace SVAnalytics {

class SessionSchema : public BaseSchema {
public:
    static constexpr const char* EVENT_NAME = "app_session";

    enum class State : int32_t { STARTED = 0, ENDED = 1 };
    // The state's name as declared; the number's decimal text for a value
    // outside the declared ones.
    static std::string StateName(State state);

    explicit SessionSchema(State state);
};

}  // namespace SVAnalytics
