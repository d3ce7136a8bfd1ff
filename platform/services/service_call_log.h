#pragma once
// The call log of the outside-service stand-ins: each stand-in appends one
// line per call ("<service>: <call>") to the file "outside_services.log" in
// the persistent data directory, so that a run shows what it asked of the
// outside services. Tabs, newlines and backslashes in a line are escaped.
// Stand-ins never pass a secret (such as the attribution key) to the log.
// A failed write loses only the log line. Main thread only.

#include <string>
#include <string_view>

namespace Platform {

class ServiceCallLog {
public:
    static constexpr const char* FILE_NAME = "outside_services.log";

    static void Append(std::string_view service, std::string_view call);
    // The log file's path under the current data root.
    static std::string Path();
};

}  // namespace Platform
