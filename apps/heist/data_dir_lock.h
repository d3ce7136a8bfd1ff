#pragma once
// The data directory for one run: made ready (the directory and its
// persistent folder exist, owner-only) and locked, so that two runs never
// share the store and the back-end identity.
//
// The lock is an exclusive flock on "heist.lock" in the directory, which holds
// the holder's pid as text; the kernel drops it when the holder ends, however
// it ends. In a directory that cannot be written the existing lock file, or
// else the directory itself, is locked instead (the store then opens
// read-only), so a read-only directory still runs, and still only once.

#include <string>

namespace Heist {

class DataDirLock {
public:
    static constexpr const char* LOCK_FILE = "heist.lock";

    enum class Outcome {
        Locked,    // this run holds the directory
        Unusable,  // no directory can be had there (see Error())
        InUse,     // another run holds it (see HolderPid())
    };

    DataDirLock() = default;
    // Releases the lock.
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Makes `root` and `root`/`persistentDir` exist and locks `root`.
    Outcome Acquire(const std::string& root, const std::string& persistentDir);

    // Why the directory is unusable, e.g. "it is not a directory".
    const std::string& Error() const { return m_error; }
    // The pid the holder wrote, 0 when it cannot be read.
    long HolderPid() const { return m_holderPid; }

private:
    // Makes `path` exist as a directory; `label` names it in the error.
    bool Prepare(const std::string& path, const std::string& label);
    int OpenLockTarget(const std::string& root);

    int m_fd = -1;
    std::string m_error;
    long m_holderPid = 0;
};

}  // namespace Heist
