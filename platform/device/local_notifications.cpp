#include "platform/device/local_notifications.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/codec/line_escape.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/reset_hooks.h"

namespace Platform {

namespace {

struct State {
    std::vector<LocalNotifications::Notification> scheduled;
    int32_t nextId = 1;
    int cancelAllCount = 0;
    // What the schedule file holds, as last read or written (none: unknown
    // or missing), and the file's path; a write that would not change the
    // file is skipped.
    std::optional<std::string> fileText;
    std::string filePath;
};

State& S() {
    static State s_state;
    return s_state;
}

using LineEscape::Escape;

// Keeps the schedule file in step with what is scheduled, written only when
// its text changes (a run cancels everything at start and on every resume,
// mostly with nothing scheduled). A failed write only loses the record of the
// schedule, never the schedule itself.
void WriteSchedule() {
    std::string text;
    for (const auto& n : S().scheduled)
        text += std::to_string(n.id) + "\t" + std::to_string(n.delaySeconds) + "\t" + Escape(n.title) + "\t" +
                Escape(n.body) + "\n";
    const auto path = DataRoot::SafeJoin(DataRoot::PersistentDataPath(), LocalNotifications::SCHEDULE_FILE);
    if (!path) return;
    State& s = S();
    if (s.filePath != *path) {
        s.filePath = *path;
        s.fileText = FileSystem::ReadTextFile(*path, text.size());
    }
    if (s.fileText == text) return;
    if (FileSystem::WriteFileAtomic(*path, std::string_view(text), 0600)) s.fileText = std::move(text);
    else s.fileText.reset();
}

}  // namespace

int32_t LocalNotifications::Schedule(int64_t delaySeconds, const std::string& title, const std::string& body,
                                     const std::array<float, 4>& smallIconColor, const std::string& smallIcon,
                                     bool silent) {
    Notification n;
    n.id = S().nextId++;
    n.delaySeconds = delaySeconds;
    n.title = title;
    n.body = body;
    n.smallIconColor = smallIconColor;
    n.smallIcon = smallIcon;
    n.silent = silent;
    S().scheduled.push_back(std::move(n));
    WriteSchedule();
    return S().scheduled.back().id;
}

void LocalNotifications::Cancel(int32_t id) {
    std::erase_if(S().scheduled, [id](const Notification& n) { return n.id == id; });
    WriteSchedule();
}

void LocalNotifications::CancelAll() {
    S().scheduled.clear();
    ++S().cancelAllCount;
    WriteSchedule();
}

std::vector<LocalNotifications::Notification> LocalNotifications::Scheduled() { return S().scheduled; }

int LocalNotifications::CancelAllCount() { return S().cancelAllCount; }

void LocalNotifications::Reset() { S() = State{}; }

}  // namespace Platform

namespace {
// What the device has scheduled outlives a restart of the application.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::LocalNotifications::Reset);
}  // namespace
