/*
 * Resolves the data root anew on each request, so a changed environment takes effect at the next
 * call unless a root has been set. The two directory getters join their fixed name to that root
 * and pass it through EnsureDirectory, which throws if the directory cannot be made. The set root
 * is shared by all threads and guarded by one mutex. The name check works on text alone and never
 * touches the disk.
 */
#include "platform/storage/data_root.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "platform/storage/file_system.h"

namespace Platform {

namespace {

std::mutex s_mutex;
std::string s_root;

// An unset variable and an empty one both come back as an empty string, so callers need just one
// test.
std::string NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

constexpr unsigned DIRECTORY_MODE = 0700;

std::string EnsureDirectory(const std::string& path) {
    // Owner-only: the persistent directory holds the store and the secrets.
    if (!FileSystem::CreateDirectories(path, DIRECTORY_MODE)) {
        throw std::runtime_error("cannot create data directory " + path);
    }
    // A directory made earlier (by an older version, or by hand) loses group
    // and other access too.
    struct stat info {};
    // Mode 0755 & 077 gives 055, so the directory becomes 0700; a mode of 0700 gives 0 and is left
    // alone.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(path.c_str(), info.st_mode & 0700);
    return path;
}

}  // namespace

void DataRoot::SetRoot(const std::string& path) {
    std::lock_guard lock(s_mutex);
    s_root = path;
}

std::string DataRoot::Root() {
    {
        std::lock_guard lock(s_mutex);
        if (!s_root.empty()) return s_root;
    }
    if (auto env = NonEmptyEnv(ENV_VARIABLE); !env.empty()) return env;
    // A relative value is passed over and the search goes on with HOME.
    if (auto xdg = NonEmptyEnv("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/') {
        return FileSystem::Join(xdg, "heist");
    }
    if (auto home = NonEmptyEnv("HOME"); !home.empty()) {
        return FileSystem::Join(home, ".local/share/heist");
    }
    return "./heist-data";
}

std::string DataRoot::PersistentDataPath() {
    return EnsureDirectory(FileSystem::Join(Root(), PERSISTENT_DIR));
}

std::string DataRoot::TemporaryCachePath() {
    return EnsureDirectory(FileSystem::Join(Root(), TEMPORARY_DIR));
}

void DataRoot::Reset() {
    std::lock_guard lock(s_mutex);
    s_root.clear();
}

bool DataRoot::IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" the second pass starts at 2,
    // equal to the size, and finds an empty part. For "a" start becomes 2, past the size of 1, and
    // the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> DataRoot::SafeJoin(std::string_view base, std::string_view name) {
    if (!IsSafeRelativeName(name)) return std::nullopt;
    return FileSystem::Join(base, name);
}

}  // namespace Platform
