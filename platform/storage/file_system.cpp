/*
 * Wraps POSIX calls and std::filesystem so that failures come back as false, nullopt or a shorter
 * list. Both writers create their file exclusively and share one helper that sets the mode,
 * writes, syncs and closes; they differ in that the atomic one works under a temporary name and
 * then renames. Reads go through one descriptor, checked after opening and then read to the end.
 * The functions share no state, and path questions are answered with stat, which follows links.
 */
#include "platform/storage/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/codec/crypto.h"

namespace Platform::FileSystem {

namespace {

// Works on the text alone: "a/b" gives "a", "/x" gives "/", and "x" gives "." so that the result
// can always be opened as a directory.
std::string ParentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write() may take fewer bytes than asked, so the loop advances by what was taken. An interrupted
// call is repeated, not counted as a failure.
bool WriteAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Six random bytes become twelve hex digits, high half first: 0xA7 gives "a7".
std::string RandomSuffix() {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : Crypto::SecureRandomBytes(6)) {
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 15]);
    }
    return out;
}

// Best effort: callers get no result, and a directory that cannot be opened is skipped.
void SyncDirectory(const std::string& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Sets the permission bits, writes and syncs an open new file, and closes it.
bool WriteSyncAndClose(int fd, const uint8_t* data, std::size_t size, unsigned permissions) {
    // open() applies the umask; set the exact bits asked for.
    bool ok = ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 && WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // Closed whether or not the earlier steps worked, so callers have only the name left to
    // remove. An error reported by close also counts as a failed write.
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const uint8_t* data, std::size_t size,
                     unsigned permissions) {
    if (path.empty() || path.back() == '/') return false;
    std::string directory = ParentOf(path);
    std::string temporary;
    int fd = -1;
    // O_EXCL refuses a name already in use, and only that error leads to another try with a new
    // suffix. Other errors, such as a missing directory, would repeat and end the call at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = path + ".tmp-" + RandomSuffix();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(permissions));
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteSyncAndClose(fd, data, size, permissions);
    // The rename comes after the data is synced; the other way round, a crash could leave the
    // final name on incomplete contents. The temporary file lies beside the target because rename
    // cannot cross file systems.
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name is itself an entry in the directory, which syncing the file does not make
    // durable.
    SyncDirectory(directory);
    return true;
}

bool WriteNewFileSynced(const std::string& path, const uint8_t* data, std::size_t size, unsigned permissions) {
    if (path.empty() || path.back() == '/') return false;
    // Removed and created anew (never opened through a link or truncated in place).
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (fd < 0) return false;
    if (!WriteSyncAndClose(fd, data, size, permissions)) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

void SyncDirectoryOf(const std::string& path) { SyncDirectory(ParentOf(path)); }

std::optional<Bytes> ReadFile(const std::string& path, std::size_t maxBytes) {
    // Without O_NONBLOCK a FIFO with no writer would block the open itself;
    // the kind is then checked on the opened descriptor, not on the path.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    Bytes out;
    // The size is just a first guess for the buffer; the loop reads until end of file, since the
    // file may change meanwhile.
    out.reserve(static_cast<std::size_t>(info.st_size));
    uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // out.size() never exceeds maxBytes here, so the subtraction cannot wrap, while adding n
        // to the size could with NO_SIZE_LIMIT. With a limit of 100 and 90 bytes held, a read of
        // 20 is more than the 10 left and is refused.
        if (static_cast<std::size_t>(n) > maxBytes - out.size()) {  // grew past the limit while read
            ::close(fd);
            return std::nullopt;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes) {
    auto bytes = ReadFile(path, maxBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<int64_t> LastWriteTimeMillis(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

bool SetLastWriteTimeMillis(const std::string& path, int64_t millis) {
    int64_t seconds = millis / 1000;
    int64_t rest = millis % 1000;
    // Division rounds toward zero, but tv_nsec must not be negative. For -1500 the parts are -1
    // and -500, which become -2 seconds and 500 ms; LastWriteTimeMillis turns these back into
    // -1500.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    struct timespec times[2] {};
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>(rest * 1000000);
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The error code keeps the library from throwing and is otherwise ignored: the answer comes from
// looking afterwards, so a path that was already missing gives true.
bool Remove(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return !Exists(path);
}

bool RemoveAll(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !Exists(path);
}

std::vector<std::string> ListFiles(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    if (error) return names;
    // An error midway ends the walk, and the names found so far are still returned.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code typeError;
        if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool CreateDirectories(const std::string& path, unsigned permissions) {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    std::string parent = ParentOf(path);
    // Recurses upward until a parent exists. The test against path stops it at "/", which is its
    // own parent.
    if (parent != path && !IsDirectory(parent) && !CreateDirectories(parent, permissions)) return false;
    // EEXIST is accepted because another process may have made the directory since the check
    // above. The final IsDirectory then refuses a plain file of that name.
    if (::mkdir(path.c_str(), static_cast<mode_t>(permissions)) != 0 && errno != EEXIST) return false;
    return IsDirectory(path);
}

// "a" with "b", "a/" with "b", and "a/" with "/b" all give "a/b". A leading slash in b does not
// replace a, unlike the / operator of std::filesystem::path; an empty part adds no separator.
std::string Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    bool aSlash = out.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash) out.pop_back();
    else if (!aSlash && !bSlash) out.push_back('/');
    out.append(b);
    return out;
}

}  // namespace Platform::FileSystem
