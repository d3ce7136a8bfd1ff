/*
 * Holds four on/off switches and a history of how they were set. The four switch setters go
 * through Set, which checks the scripted failure, stores the value, records the change and logs
 * it, in that order; the getters read the same RunState. The failure text lives apart from it,
 * because the two resets clear different amounts: ResetRun restores the switches and history,
 * Reset clears the failure as well.
 */
#include "platform/services/usage_analytics.h"

#include <stdexcept>

#include "platform/reset_hooks.h"
#include "platform/services/service_call_log.h"

namespace Platform {

namespace {

constexpr const char* SERVICE = "usage-analytics";

struct RunState {
    bool enabled = false;
    bool deviceStatistics = false;
    // True is the protective value here, so a fresh run starts with all four switches in the state
    // NothingTracked asks for.
    bool limitUserTracking = true;
    bool performanceReporting = false;
    std::vector<UsageAnalytics::Change> changes;
};

RunState& Run() {
    static RunState s_state;
    return s_state;
}

std::string& Failure() {
    static std::string s_failure;
    return s_failure;
}

bool& Field(UsageAnalytics::Switch which) {
    switch (which) {
        case UsageAnalytics::Switch::UsageAnalytics: return Run().enabled;
        case UsageAnalytics::Switch::DeviceStatistics: return Run().deviceStatistics;
        case UsageAnalytics::Switch::LimitUserTracking: return Run().limitUserTracking;
        case UsageAnalytics::Switch::PerformanceReporting: return Run().performanceReporting;
    }
    // Reached only by a value outside the enum; the function must return a reference to something.
    return Run().enabled;
}

void Set(UsageAnalytics::Switch which, bool value) {
    // A failing call leaves the switch, the history and the log unchanged.
    if (!Failure().empty()) throw std::runtime_error(Failure());
    Field(which) = value;
    // Recorded even when the switch already had this value.
    Run().changes.push_back({which, value});
    ServiceCallLog::Append(SERVICE, std::string(UsageAnalytics::SwitchName(which)) + (value ? " on" : " off"));
}

[[maybe_unused]] const bool s_runResetRegistered =
    ResetHooks::Add(ResetHooks::Scope::Services, &UsageAnalytics::ResetRun);
[[maybe_unused]] const bool s_resetRegistered = ResetHooks::Add(ResetHooks::Scope::Device, &UsageAnalytics::Reset);

}  // namespace

void UsageAnalytics::SetEnabled(bool enabled) { Set(Switch::UsageAnalytics, enabled); }
void UsageAnalytics::SetDeviceStatisticsEnabled(bool enabled) { Set(Switch::DeviceStatistics, enabled); }
void UsageAnalytics::SetLimitUserTracking(bool limit) { Set(Switch::LimitUserTracking, limit); }
void UsageAnalytics::SetPerformanceReportingEnabled(bool enabled) { Set(Switch::PerformanceReporting, enabled); }

bool UsageAnalytics::IsEnabled() { return Run().enabled; }
bool UsageAnalytics::IsDeviceStatisticsEnabled() { return Run().deviceStatistics; }
bool UsageAnalytics::IsLimitUserTracking() { return Run().limitUserTracking; }
bool UsageAnalytics::IsPerformanceReportingEnabled() { return Run().performanceReporting; }

std::vector<UsageAnalytics::Change> UsageAnalytics::Changes() { return Run().changes; }

const char* UsageAnalytics::SwitchName(Switch which) {
    switch (which) {
        case Switch::UsageAnalytics: return "UsageAnalytics";
        case Switch::DeviceStatistics: return "DeviceStatistics";
        case Switch::LimitUserTracking: return "LimitUserTracking";
        case Switch::PerformanceReporting: return "PerformanceReporting";
    }
    return "UsageAnalytics";
}

// The limit counts the other way round from the rest: the defaults off, off, on, off give true,
// and clearing the limit alone gives false.
bool UsageAnalytics::NothingTracked() {
    const RunState& s = Run();
    return !s.enabled && !s.deviceStatistics && s.limitUserTracking && !s.performanceReporting;
}

void UsageAnalytics::FailCalls(std::string message) { Failure() = std::move(message); }

void UsageAnalytics::ResetRun() { Run() = RunState{}; }

void UsageAnalytics::Reset() {
    ResetRun();
    Failure().clear();
}

}  // namespace Platform
