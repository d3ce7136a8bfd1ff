#pragma once
// The persistent key-value store (integers, floats, texts) on SQLite.
// Writes go to memory first; Flush() writes every change since the last flush
// in one transaction, so a crash never leaves half of one. The transaction is
// durable when Flush answers true: it lands in SQLite's write-ahead log, synced
// at commit (one sync per flush). A flush that leaves the log over
// Options::checkpointLogBytes copies it into the main file (a passive
// checkpoint; the log is then written again from its start). Checkpoint()
// copies it and truncates the log; the app calls it at pause and quit. A
// damaged log loses at most the flushes since the last checkpoint; the store
// keeps saving.
// Damage: the file is checked at open (SQLite's quick check). A damaged file
// is never written over: it is set aside as "<file>.damaged-<ms since 1970>"
// and a new file started, carrying over the rows that still read back
// (OpenOrRecover at open, Flush when a write finds the file damaged). Only
// SQLite's "not a database" and "malformed" count as damage. The file (and
// its log) is readable by its owner only.
// Unwritable: a file that cannot be opened for writing (a full disk, read-only
// media, an I/O error during the open) is not damage and is never set aside.
// The store opens anyway with the rows it can read, says so once, keeps every
// change pending and writes them with the first flush that can (GetAccess).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Platform {

class KeyValueStore {
public:
    // Thrown by Open when the file is damaged: no database, or one that fails
    // the quick check or cannot be read whole.
    class DamagedError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Whether the store's file takes writes.
    enum class Access {
        // The file was opened for writing (or the last flush wrote it).
        Writable,
        // The file's rows were read, but it cannot be written yet: changes stay
        // pending and every flush tries again.
        ReadOnly,
        // The file could not be read: values live in memory for this run and
        // the file is never written over by it (its rows are unknown).
        MemoryOnly,
    };
    // "writable", "read-only", "memory only".
    static const char* AccessName(Access access);

    // Opens (creating when missing) the store file. Throws DamagedError for a
    // damaged file; a file that cannot be opened for writing opens ReadOnly or
    // MemoryOnly (see Access) with one warning.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    struct Options {
        // How long a flush waits for another connection's lock before it fails.
        int busyTimeoutMillis = 2000;
        // A flush that leaves more than this in the log checkpoints it (so a
        // damaged log can take at most this much with it). Some 120 saves of
        // a few-KB bucket: the checkpoint's three syncs then add about 0.02
        // per flush. Pause and quit checkpoint anyway.
        std::size_t checkpointLogBytes = 1024 * 1024;
    };
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, const Options& options);
    // As Open, but a damaged file is set aside and replaced by a new store
    // holding the rows that read back. When it cannot be moved aside, the
    // rows that read back are kept in memory (MemoryOnly) and the file is left.
    static std::unique_ptr<KeyValueStore> OpenOrRecover(const std::string& path);
    static std::unique_ptr<KeyValueStore> OpenOrRecover(const std::string& path, const Options& options);
    // File name of the default store inside the persistent directory.
    static constexpr const char* DEFAULT_FILE_NAME = "prefs.sqlite";
    virtual ~KeyValueStore() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    // A value of another type answers the default (as the engine's store does).
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = "") const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Writes pending changes in one transaction into the main file; false when
    // they could not be made durable there (the changes stay pending and the
    // next flush writes them again). A file found damaged is set aside first
    // and the whole current view written to a new one; a connection that can
    // no longer write is opened again once before the flush gives up.
    virtual bool Flush() = 0;
    // Moves every flushed change from the log into the main file and
    // truncates the log (pending changes are not flushed by it); true when the
    // main file then holds every flush. For pause and quit, where the process
    // may be killed next. False when another connection holds the log or the
    // file cannot be written; flushes stay durable in the log either way.
    virtual bool Checkpoint() { return true; }
    // True while changes wait for a flush.
    virtual bool HasPendingChanges() const { return false; }
    virtual Access GetAccess() const { return Access::Writable; }

    // The process-wide store used by the service layer; opened on first use at
    // DataRoot's persistent directory, or the one a test installed.
    static KeyValueStore& Default();
    static void SetDefault(std::unique_ptr<KeyValueStore> store);
    static void ResetDefault();
};

}  // namespace Platform
