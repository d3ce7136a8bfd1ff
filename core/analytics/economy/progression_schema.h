#pragma once
// ProgressionSchema: the closed record "progression" of one step of a
// progression system (an upgrade bought): the system's name
// ("app_action_type"), and optionally a description ("app_action_context")
// and the value reached ("app_action_value").

#include <cstdint>
#include <string>

#include "core/analytics/closed_schema.h"

namespace SVAnalytics {

class ProgressionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "progression";

    explicit ProgressionSchema(const std::string& itemName);

    void SetDescription(const std::string& desc);
    void SetValue(int32_t val);
};

}  // namespace SVAnalytics
