#pragma once
// Small abstract faces of modules that live in higher layers (analytics, ads, ...).
// The facade forwards to these; the modules implement them. The facade holds
// each through a ModuleHandle, so a module that is gone (deleted, or a
// component the engine destroyed) answers as a missing one.

#include <optional>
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

// The back-end client as the facade and the start-up sequence see it. Its
// requests are queued through the back-end layer's own access
// (SVServer::ServerAccess), which knows the request type.
class IServerModule : public HandleTarget {
public:
    virtual ~IServerModule() = default;
    // The authenticated player id is neither none nor empty.
    virtual bool GetHasAuthPlayer() const = 0;
    virtual std::string GetPlayerID() const = 0;
    virtual std::string GetInstallID() const = 0;
    // The live back end, not a test one, is in use.
    virtual bool GetIsLiveEnvironment() const = 0;
    // The saved group of a client A/B test, or none.
    virtual std::optional<std::string> GetClientABGroupIDFromTestID(const std::string& testID) const = 0;
    // Writes the object cache at once, on the calling thread.
    virtual void WriteOutCache() = 0;
    // The start-up sequence's pause and quit fan-outs.
    virtual void DoOnApplicationPause(bool paused) = 0;
    virtual void DoOnApplicationQuit() = 0;
};

// The settings manager as the facade and the start-up sequence see it. The
// document type lives in the settings layer, whose own access
// (SVGameSettings::GameSettings::GameSettingsAccess) answers the document.
class IGameSettingsModule : public HandleTarget {
public:
    virtual ~IGameSettingsModule() = default;
};

}  // namespace SVCore
