#pragma once
// Test doubles of the modules the facade forwards to from higher layers: an
// analytics router that records what it is sent, and an ads module whose
// ad-started flag a test sets (a plain object; the ads component of a scene
// is tested as a component).

#include <string>
#include <vector>

#include "core/facade/module_interfaces.h"

namespace TestSupport {

class RecordingAnalytics : public SVCore::IAnalyticsHandler {
public:
    struct Sent {
        std::string name;
        std::vector<SVCore::AnalyticsParam> params;
    };
    void SendEvent(const std::string& eventName) override { events.push_back({eventName, {}}); }
    void SendEvent(const std::string& eventName, const std::string& paramName,
                   const SVCore::Utils::JsonValue& paramVal) override {
        events.push_back({eventName, {{paramName, paramVal}}});
    }
    void SendEvent(const std::string& eventName, const std::vector<SVCore::AnalyticsParam>& moreParams) override {
        events.push_back({eventName, moreParams});
    }
    void SetUserId(const std::string& playerID) override { userIds.push_back(playerID); }

    std::vector<Sent> events;
    std::vector<std::string> userIds;
};

class FakeAds : public SVCore::IAdsManager {
public:
    bool AdStarted() const override { return adStarted; }
    bool adStarted = false;
};

}  // namespace TestSupport
