#pragma once
// ClosedSchema: a record that is complete when it is made and is sent at once
// (Kestrun::AnalyticsAccess::AddEvent).

#include <string>
#include <utility>

#include "core/analytics/base_schema.h"

namespace SVAnalytics {

class ClosedSchema : public BaseSchema {
protected:
    explicit ClosedSchema(std::string eventName) : BaseSchema(std::move(eventName)) {}
};

}  // namespace SVAnalytics
