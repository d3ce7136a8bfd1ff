#pragma once
// Small abstract faces of modules that live in higher layers (analytics, ads, ...).
// The facade forwards to these; the modules implement them. The facade holds
// each through a ModuleHandle, so a module that is gone (deleted, or a
// component the engine destroyed) answers as a missing one.

#include <string>
#include <vector>

#include "core/facade/handle_target.h"
#include "core/json/json_value.h"

namespace SVCore {

// A named analytics parameter with a boxed value.
struct AnalyticsParam {
    std::string name;
    Utils::JsonValue value;
};

// The named-event router as the facade sees it.
class IAnalyticsHandler : public HandleTarget {
public:
    virtual ~IAnalyticsHandler() = default;
    virtual void SendEvent(const std::string& eventName) = 0;
    virtual void SendEvent(const std::string& eventName, const std::string& paramName,
                           const Utils::JsonValue& paramVal) = 0;
    virtual void SendEvent(const std::string& eventName, const std::vector<AnalyticsParam>& moreParams) = 0;
    virtual void SetUserId(const std::string& playerID) = 0;
};

// The advertising module as the facade sees it (a component: registered as
// the component itself, it counts as missing once the engine destroyed it).
class IAdsManager : public HandleTarget {
public:
    virtual ~IAdsManager() = default;
    virtual bool AdStarted() const = 0;
};

}  // namespace SVCore
