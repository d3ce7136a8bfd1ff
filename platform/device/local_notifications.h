#pragma once
// The platform's local notifications as a stand-in: on a device the system
// shows them after their delay; here they are recorded, and the current
// schedule is kept in the file "local_notifications.txt" of the persistent
// data directory (one notification a line: id, delay in seconds, title, body,
// tab-separated with tabs, newlines and backslashes escaped), so a run can
// show what it left scheduled. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class LocalNotifications {
public:
    static constexpr const char* SCHEDULE_FILE = "local_notifications.txt";

    struct Notification {
        int32_t id = 0;
        int64_t delaySeconds = 0;
        std::string title;
        std::string body;
        std::array<float, 4> smallIconColor{0.0f, 0.0f, 0.0f, 1.0f};
        std::string smallIcon;  // empty: the platform's default icon
        bool silent = true;
    };

    // Schedules a notification; answers its id (positive, unique in the run).
    static int32_t Schedule(int64_t delaySeconds, const std::string& title, const std::string& body,
                            const std::array<float, 4>& smallIconColor, const std::string& smallIcon, bool silent);
    static void Cancel(int32_t id);
    static void CancelAll();

    // What is scheduled now, in scheduling order.
    static std::vector<Notification> Scheduled();
    // How many times everything was cancelled.
    static int CancelAllCount();
    static void Reset();
};

}  // namespace Platform
