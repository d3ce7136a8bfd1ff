#include "apps/heist/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/storage/file_system.h"

namespace Heist {

namespace {

constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t LOCK_FILE_MODE = 0600;

std::string ErrnoText(int error) { return std::strerror(error); }

long ReadPid(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 0;
    char buffer[32] = {};
    ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0) return 0;
    long pid = 0;
    for (ssize_t i = 0; i < n && buffer[i] >= '0' && buffer[i] <= '9'; ++i) {
        pid = pid * 10 + (buffer[i] - '0');
        if (pid > 4194304) return 0;  // above any pid Linux hands out
    }
    return pid;
}

}  // namespace

DataDirLock::~DataDirLock() {
    if (m_fd >= 0) ::close(m_fd);
}

bool DataDirLock::Prepare(const std::string& path, const std::string& label) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        m_error = label + " is not a directory";
        return false;
    }
    if (errno != ENOENT) {
        m_error = "cannot reach " + label + ": " + ErrnoText(errno);
        return false;
    }
    if (!Platform::FileSystem::CreateDirectories(path, DIRECTORY_MODE)) {
        const int error = errno;
        m_error = "cannot create " + label + ": " + ErrnoText(error);
        return false;
    }
    return true;
}

int DataDirLock::OpenLockTarget(const std::string& root) {
    const std::string path = Platform::FileSystem::Join(root, LOCK_FILE);
    // A link planted in the lock file's place is refused, not followed; a FIFO there cannot block the start.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, LOCK_FILE_MODE);
    if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 || errno != ENOENT) return fd;
    return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

DataDirLock::Outcome DataDirLock::Acquire(const std::string& root, const std::string& persistentDir) {
    m_error.clear();
    m_holderPid = 0;
    if (!Prepare(root, "it")) return Outcome::Unusable;

    m_fd = OpenLockTarget(root);
    if (m_fd < 0) {
        const int error = errno;
        m_error = "cannot open its lock file " + Platform::FileSystem::Join(root, LOCK_FILE) + ": " + ErrnoText(error);
        return Outcome::Unusable;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK) {
            m_holderPid = ReadPid(Platform::FileSystem::Join(root, LOCK_FILE));
            return Outcome::InUse;
        }
        m_error = "cannot lock it: " + ErrnoText(error);
        return Outcome::Unusable;
    }
    // The holder's pid, for a second run to name. Only a regular file we may write gets it.
    struct stat info {};
    if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) && (::fcntl(m_fd, F_GETFL) & O_ACCMODE) == O_RDWR) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            // A second run then names no pid; the lock holds all the same.
        }
    }
    // Made under the lock, so two first starts never race over it.
    if (!Prepare(persistentDir, persistentDir)) return Outcome::Unusable;
    return Outcome::Locked;
}

}  // namespace Heist
