#pragma once
// File helpers: whole-file reads and atomic writes (temporary file in the same
// directory, fsync, rename), so a crash leaves the old or the new file, never
// a torn one.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::FileSystem {

using Bytes = std::vector<uint8_t>;

// Writes `size` bytes to `path` atomically with the given permission bits for a
// new file. False (the old file untouched) on any failure.
bool WriteFileAtomic(const std::string& path, const uint8_t* data, std::size_t size,
                     unsigned permissions = 0644);
inline bool WriteFileAtomic(const std::string& path, const Bytes& bytes, unsigned permissions = 0644) {
    return WriteFileAtomic(path, bytes.data(), bytes.size(), permissions);
}
inline bool WriteFileAtomic(const std::string& path, std::string_view text, unsigned permissions = 0644) {
    return WriteFileAtomic(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), permissions);
}

// Writes `size` bytes to a new file at `path` (anything but a directory already
// there is removed first) and syncs it, without a rename: for a caller that renames the
// file into place itself, then calls SyncDirectoryOf. False (and no file at
// `path`) on any failure.
bool WriteNewFileSynced(const std::string& path, const uint8_t* data, std::size_t size, unsigned permissions = 0644);
inline bool WriteNewFileSynced(const std::string& path, const Bytes& bytes, unsigned permissions = 0644) {
    return WriteNewFileSynced(path, bytes.data(), bytes.size(), permissions);
}
// Makes the creations, renames and removals done in `path`'s directory durable.
void SyncDirectoryOf(const std::string& path);

inline constexpr std::size_t NO_SIZE_LIMIT = std::numeric_limits<std::size_t>::max();

// Whole contents of a regular file; nullopt when missing, unreadable, not a
// regular file (a FIFO, device or directory is opened without blocking and
// refused before any read) or larger than `maxBytes` (refused from its size
// before reading, and when it grows past the limit while read).
std::optional<Bytes> ReadFile(const std::string& path, std::size_t maxBytes = NO_SIZE_LIMIT);
std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes = NO_SIZE_LIMIT);

bool Exists(const std::string& path);
// Last modification of a file, in milliseconds since 1970 (UTC); nullopt when it cannot be read.
std::optional<int64_t> LastWriteTimeMillis(const std::string& path);
// Sets the last modification (and access) time; false when it cannot.
bool SetLastWriteTimeMillis(const std::string& path, int64_t millis);
bool IsDirectory(const std::string& path);
// True for a regular file (or a link to one).
bool IsRegularFile(const std::string& path);
// Removes a file or an empty directory; true when it is gone afterwards.
bool Remove(const std::string& path);
// Removes a directory with everything under it; true when it is gone afterwards.
bool RemoveAll(const std::string& path);
// Names (not paths) of the regular files directly in `directory`, sorted.
std::vector<std::string> ListFiles(const std::string& directory);
// Creates the directory and its parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path, unsigned permissions = 0755);
// Joins two path parts with one separator (no checks; see DataRoot::SafeJoin).
std::string Join(std::string_view a, std::string_view b);

}  // namespace Platform::FileSystem
