#pragma once
// Reads a store file's write-ahead log the way SQLite does, for the one place
// that cannot let SQLite read it: a copy of the file in memory, taken when the
// file cannot be opened for writing (the log's shared index cannot be made on
// read-only media or a full disk). Without it, that copy would miss every
// flush since the last checkpoint.
//
// The log: a header (magic, page size, two salts, a checksum), then frames of
// a page number, the file's size in pages after a commit (0 inside one), the
// salts and a running checksum, followed by the page. SQLite takes frames up
// to the first one whose salts or checksum do not match, and of those only
// the ones up to the last commit; so does Apply.

#include "platform/storage/file_system.h"

namespace Platform {

class KeyValueStoreLog {
public:
    // `file` with the committed frames of `log` written over it and its size
    // set by the last commit; `file` as it is when the log holds no valid
    // commit (empty, damaged header, other page size).
    static FileSystem::Bytes Apply(FileSystem::Bytes file, const FileSystem::Bytes& log);
};

}  // namespace Platform
