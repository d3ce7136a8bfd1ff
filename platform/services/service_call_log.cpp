/*
 * Appends each call as one escaped line, opening and closing the log file each time, so the path
 * follows the data root of the moment and no descriptor stays open between calls.
 */
#include "platform/services/service_call_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/codec/line_escape.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"

namespace Platform {

using LineEscape::Escape;

std::string ServiceCallLog::Path() { return FileSystem::Join(DataRoot::PersistentDataPath(), FILE_NAME); }

void ServiceCallLog::Append(std::string_view service, std::string_view call) {
    const std::string line = Escape(service) + ": " + Escape(call) + "\n";
    // One write of the whole line to a file opened for appending, owner-only.
    const int fd = ::open(Path().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char* data = line.data();
    std::size_t left = line.size();
    // write may take only part of the bytes, so the loop goes on with the rest.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace Platform
