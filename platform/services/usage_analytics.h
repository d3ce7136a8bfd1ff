#pragma once
// The platform's built-in usage analytics as a stand-in: four switches, the
// usage analytics themselves, the device statistics, the limit-user-tracking
// flag and the performance reporting. A run starts with nothing tracked: the
// three reporting switches off and limit-user-tracking on. Every change (a
// switch set, whether or not it changed) is recorded for tests and appended to
// the stand-ins' call log (service_call_log.h).
//
// A test may script a failure: after FailCalls(message) every setter throws
// std::runtime_error(message) and changes nothing (until FailCalls("")).
// The switches and the recorded changes go back to the start with each run
// (services scope); the failure script is the device's (device scope).
// Main thread only.

#include <string>
#include <vector>

namespace Platform {

class UsageAnalytics {
public:
    enum class Switch { UsageAnalytics, DeviceStatistics, LimitUserTracking, PerformanceReporting };

    static void SetEnabled(bool enabled);
    static void SetDeviceStatisticsEnabled(bool enabled);
    static void SetLimitUserTracking(bool limit);
    static void SetPerformanceReportingEnabled(bool enabled);

    static bool IsEnabled();
    static bool IsDeviceStatisticsEnabled();
    static bool IsLimitUserTracking();
    static bool IsPerformanceReportingEnabled();

    // Test scripting and read-back.
    struct Change {
        Switch which = Switch::UsageAnalytics;
        bool value = false;
        bool operator==(const Change&) const = default;
    };
    static std::vector<Change> Changes();
    static const char* SwitchName(Switch which);
    // True when nothing may track: every reporting switch off and limit-user-tracking on.
    static bool NothingTracked();
    static void FailCalls(std::string message);
    // Back to the start of a run (switches and changes).
    static void ResetRun();
    // ResetRun and no failure scripted.
    static void Reset();
};

}  // namespace Platform
