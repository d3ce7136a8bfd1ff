#include "platform/storage/key_value_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/clock.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store_log.h"
#include "platform/storage/key_value_store_salvage.h"

namespace Platform {

namespace {

using Value = KeyValueStoreSalvage::Value;

// Stored type tags; the column `type` keeps them so a read of another type can
// answer the default.
enum class ValueType : int {
    Int = KeyValueStoreSalvage::TYPE_INT,
    Float = KeyValueStoreSalvage::TYPE_FLOAT,
    Text = KeyValueStoreSalvage::TYPE_TEXT,
};

constexpr unsigned FILE_MODE = 0600;
const char* const FILE_SUFFIXES[] = {"", "-wal", "-shm"};

// Damage: SQLite says the file is no database or malformed. Everything else
// (read-only, cannot open, I/O error, full) is a fault of the medium or the
// moment, and the file is kept.
bool IsDamage(int code) {
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Messages start with "key-value store: ".
void Warn(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

// Creates the store file owner-only before SQLite does (its log files take the
// main file's mode), and takes group and other access from existing files.
void MakeOwnerOnly(const std::string& path) {
    for (const char* suffix : FILE_SUFFIXES) {
        const std::string file = path + suffix;
        const int flags = O_RDONLY | O_CLOEXEC | (*suffix == '\0' ? O_CREAT : 0);
        const int fd = ::open(file.c_str(), flags, FILE_MODE);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0700);
        ::close(fd);
    }
}

// Moves a damaged store file (and its log) aside; the name it got, or nullopt
// when it could not be moved.
std::optional<std::string> SetAside(const std::string& path) {
    std::string aside = path + ".damaged-" + std::to_string(Clock::NowMillis());
    for (int n = 1; FileSystem::Exists(aside); ++n) {
        aside = path + ".damaged-" + std::to_string(Clock::NowMillis()) + "-" + std::to_string(n);
    }
    if (FileSystem::Exists(path) && std::rename(path.c_str(), aside.c_str()) != 0) return std::nullopt;
    if (FileSystem::Exists(path + "-wal")) std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    return aside;
}

class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        const int code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
        if (code != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            throw SqliteError(code, "key-value store: " + message);
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// A flush's statements, prepared once per connection (preparing them anew
// cost a flush more CPU than its writes). Finalized before the connection
// closes.
struct FlushStatements {
    explicit FlushStatements(sqlite3* db)
        : begin(db, "BEGIN IMMEDIATE"),
          commit(db, "COMMIT"),
          upsert(db, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)"),
          remove(db, "DELETE FROM entries WHERE key = ?1") {}

    // Resets the row statements and lets go of the texts bound to them.
    void Release() {
        for (const Statement* statement : {&upsert, &remove}) {
            sqlite3_reset(statement->Get());
            sqlite3_clear_bindings(statement->Get());
        }
    }

    Statement begin;
    Statement commit;
    Statement upsert;
    Statement remove;
};

class SqliteKeyValueStore final : public KeyValueStore {
public:
    SqliteKeyValueStore(const std::string& path, const Options& options) : m_path(path), m_options(options) {
        try {
            Connect();
            CheckIntegrity();
            CreateTable();
            LoadAll();
            return;
        } catch (const SqliteError& error) {
            Disconnect();
            m_values.clear();
            if (IsDamage(error.Code())) throw DamagedError(error.what());
            OpenUnwritable(error.Code());
        }
    }

    // A store of `rows` in memory only, for a damaged file that cannot be set
    // aside: the file is left as it is.
    SqliteKeyValueStore(const std::string& path, const Options& options, KeyValueStoreSalvage::Rows rows)
        : m_path(path), m_options(options), m_values(std::move(rows)), m_access(Access::MemoryOnly) {}

    ~SqliteKeyValueStore() override { Disconnect(); }

    bool HasKey(std::string_view key) const override {
        std::lock_guard lock(m_mutex);
        return m_values.find(key) != m_values.end();
    }

    int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
        return GetAs<int32_t>(key, defaultValue);
    }

    float GetFloat(std::string_view key, float defaultValue) const override {
        return GetAs<float>(key, defaultValue);
    }

    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end()) return std::string(defaultValue);
        if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
        return std::string(defaultValue);
    }

    void SetInt(std::string_view key, int32_t value) override { Set(key, Value(value)); }
    void SetFloat(std::string_view key, float value) override { Set(key, Value(value)); }
    void SetString(std::string_view key, std::string_view value) override {
        Set(key, Value(std::string(value)));
    }

    void DeleteKey(std::string_view key) override {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it != m_values.end()) m_values.erase(it);
        m_pending.insert_or_assign(std::string(key), std::nullopt);
    }

    void DeleteAll() override {
        std::lock_guard lock(m_mutex);
        m_values.clear();
        m_pending.clear();
        m_pendingDeleteAll = true;
    }

    bool Flush() override {
        std::lock_guard lock(m_mutex);
        if (!m_pendingDeleteAll && m_pending.empty()) return true;
        // The file's rows are unknown to this run: writing would replace them.
        if (m_access == Access::MemoryOnly) return false;
        // Past the bound, the log is first copied into the main file.
        // Passively: it waits for no other connection (one that cannot finish
        // now is tried by the next flush). This flush's commit then writes the
        // log again from its start, in place: that syncs faster than a log
        // that grows again from nothing, and the log does not sit holding
        // only frames already copied until some later flush.
        if (m_db != nullptr && LogBytes() > m_options.checkpointLogBytes)
            sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        int code = TryFlush();
        if ((code & 0xFF) == SQLITE_READONLY) {
            // The connection cannot write (SQLite opens read-only after a
            // failed read-write open): one new connection before giving up.
            Disconnect();
            code = TryFlush();
        }
        if (code == SQLITE_OK) {
            if (m_access != Access::Writable) {
                m_access = Access::Writable;
                Warn("key-value store: " + m_path + " takes writes again; the pending changes are saved");
            }
            return true;
        }
        if (!IsDamage(code)) {
            if (CannotWrite(code) && m_access == Access::Writable) {
                m_access = Access::ReadOnly;
                Warn("key-value store: cannot write " + m_path + " (" + sqlite3_errstr(code) +
                     "); changes are kept until a flush can write them");
            }
            return false;
        }
        // Every later flush would fail the same way: start a new file with
        // everything this store holds, and keep the damaged one for a look.
        Disconnect();
        const auto aside = SetAside(m_path);
        if (!aside) {
            Warn("key-value store: the file " + m_path + " is damaged or read-only and cannot be moved aside");
            return false;
        }
        Warn("key-value store: the file was damaged or read-only; moved to " + *aside + ", a new one holds every entry");
        m_pendingDeleteAll = true;
        for (const auto& [key, value] : m_values) m_pending.insert_or_assign(key, value);
        return TryFlush() == SQLITE_OK;
    }

    bool Checkpoint() override {
        std::lock_guard lock(m_mutex);
        return TruncateLog();
    }

    bool HasPendingChanges() const override {
        std::lock_guard lock(m_mutex);
        return m_pendingDeleteAll || !m_pending.empty();
    }

    Access GetAccess() const override {
        std::lock_guard lock(m_mutex);
        return m_access;
    }

private:
    // A failed flush that says the file takes no writes (rather than, say,
    // that another connection holds it for now).
    static bool CannotWrite(int code) {
        const int primary = code & 0xFF;
        return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
               primary == SQLITE_FULL || primary == SQLITE_PERM;
    }

    // The read-write open failed without damage: the rows as a read-only
    // connection reads them, else as a copy of the main file reads them (on
    // read-only media or a full disk SQLite cannot build the log's index
    // beside the file). No file yet counts as no rows. None of it writes.
    void OpenUnwritable(int code) {
        const std::string reason =
            "key-value store: cannot open " + m_path + " for writing (" + sqlite3_errstr(code) + ")";
        std::string how;
        if (!FileSystem::Exists(m_path)) {
            m_access = Access::ReadOnly;
            how = "no entries yet";
        } else if (ReadThrough(OpenReadOnlyConnection()) || ReadThrough(OpenCopyOfMainFile())) {
            m_access = Access::ReadOnly;
            how = std::to_string(m_values.size()) + " entries read";
        } else {
            m_values.clear();
            m_access = Access::MemoryOnly;
            Warn(reason + "; the file cannot be read either and is left as it is: values live in memory for this run");
            return;
        }
        Warn(reason + "; opened read-only (" + how + "): changes are kept until a flush can write them");
    }

    sqlite3* OpenReadOnlyConnection() const {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }

    // The main file's bytes, with the commits of the log beside it applied,
    // in an in-memory database.
    sqlite3* OpenCopyOfMainFile() const {
        auto bytes = FileSystem::ReadFile(m_path);
        if (!bytes) return nullptr;
        if (const auto log = FileSystem::ReadFile(m_path + "-wal")) bytes = KeyValueStoreLog::Apply(std::move(*bytes), *log);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(std::max<std::size_t>(bytes->size(), 1)));
        if (copy == nullptr) {
            sqlite3_close(db);
            return nullptr;
        }
        std::copy(bytes->begin(), bytes->end(), copy);
        // Header bytes 18 and 19 name the journal kind; an in-memory copy has
        // no log, so it is read as a file without one.
        constexpr std::size_t HEADER_SIZE = 100;
        if (bytes->size() >= HEADER_SIZE && copy[18] == 2 && copy[19] == 2) copy[18] = copy[19] = 1;
        const auto size = static_cast<sqlite3_int64>(bytes->size());
        if (sqlite3_deserialize(db, "main", copy, size, size,
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    }

    // Checks and loads the rows through `db` (taken over and closed); false
    // when it cannot be read. Throws DamagedError when it reads as damaged.
    bool ReadThrough(sqlite3* db) {
        if (db == nullptr) return false;
        m_db = db;
        m_values.clear();
        try {
            CheckIntegrity();
            if (HasTable()) LoadAll();
            Disconnect();
            return true;
        } catch (const SqliteError& error) {
            Disconnect();
            m_values.clear();
            if (IsDamage(error.Code())) throw DamagedError(error.what());
            return false;
        }
    }

    bool HasTable() {
        Statement find(m_db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
        const int code = sqlite3_step(find.Get());
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            throw SqliteError(code, std::string("key-value store: ") + sqlite3_errmsg(m_db));
        return code == SQLITE_ROW;
    }

    void CreateTable() {
        Exec("CREATE TABLE IF NOT EXISTS entries ("
             "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    }

    template <typename T>
    T GetAs(std::string_view key, T defaultValue) const {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end()) return defaultValue;
        if (const auto* value = std::get_if<T>(&it->second)) return *value;
        return defaultValue;
    }

    void Set(std::string_view key, Value value) {
        std::lock_guard lock(m_mutex);
        m_values.insert_or_assign(std::string(key), value);
        m_pending.insert_or_assign(std::string(key), std::move(value));
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
        if (code != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            throw SqliteError(code, "key-value store: " + message);
        }
    }

    void Connect() {
        MakeOwnerOnly(m_path);
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        const int code = sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr);
        if (code != SQLITE_OK) {
            std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            Disconnect();
            throw SqliteError(code, "key-value store: cannot open " + m_path + ": " + message);
        }
        // SQLite answers a failed read-write open of the file with a
        // read-only connection instead of an error.
        if (sqlite3_db_readonly(m_db, "main") == 1) {
            Disconnect();
            throw SqliteError(SQLITE_READONLY, "key-value store: cannot open " + m_path + " for writing");
        }
        sqlite3_busy_timeout(m_db, m_options.busyTimeoutMillis);
        // Deleted rows and freed pages are zeroed, so a salvage of a damaged
        // file can never bring back a value that was replaced or deleted.
        Exec("PRAGMA secure_delete=ON");
        // The log's size after each commit, for the checkpoint bound. Unknown
        // until the first commit: a log left by a killed run may be long. The
        // hook holds this store, which closes m_db before it goes.
        m_logFrames = -1;
        sqlite3_wal_hook(m_db, &SqliteKeyValueStore::OnCommit, this);
        if (IsEmptyFile()) {
            CreateFile();
        } else {
            Exec("PRAGMA journal_mode=WAL");
        }
        Exec("PRAGMA synchronous=FULL");
        m_pageBytes = static_cast<std::size_t>(PageSize());
    }

    // A new file holds nothing to lose yet: its header, log mode and table are
    // written without syncs, then the file is synced once. The first flush's
    // commit syncs the log (with the frames written here, and its directory).
    // Creating it at full sync costs seven syncs (the switch to the log alone
    // goes through a rollback journal); a crash meanwhile leaves at worst a
    // torn empty file, which the next open sets aside as damaged.
    void CreateFile() {
        Exec("PRAGMA synchronous=OFF");
        Exec("PRAGMA journal_mode=WAL");
        CreateTable();
        sqlite3_file* file = nullptr;
        int code = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file);
        if (code == SQLITE_OK && (file == nullptr || file->pMethods == nullptr)) code = SQLITE_IOERR_FSYNC;
        if (code == SQLITE_OK) code = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
        if (code != SQLITE_OK) throw SqliteError(code, "key-value store: cannot sync the new file " + m_path);
    }

    bool IsEmptyFile() {
        Statement count(m_db, "PRAGMA page_count");
        const int code = sqlite3_step(count.Get());
        if (code != SQLITE_ROW) throw SqliteError(code, std::string("key-value store: ") + sqlite3_errmsg(m_db));
        return sqlite3_column_int64(count.Get(), 0) == 0;
    }

    // SQLite's commit hook (in place of its own checkpoint every thousand
    // pages): the pages now in the log.
    static int OnCommit(void* self, sqlite3*, const char*, int frames) {
        static_cast<SqliteKeyValueStore*>(self)->m_logFrames = frames;
        return SQLITE_OK;
    }

    int64_t PageSize() {
        Statement size(m_db, "PRAGMA page_size");
        const int code = sqlite3_step(size.Get());
        if (code != SQLITE_ROW) throw SqliteError(code, std::string("key-value store: ") + sqlite3_errmsg(m_db));
        return sqlite3_column_int64(size.Get(), 0);
    }

    // Bytes of the log as the last commit left it (a frame is a page and its
    // header; the log starts again after a checkpoint that moved all of it);
    // 0 before the first commit of this connection.
    std::size_t LogBytes() const {
        constexpr std::size_t FRAME_HEADER = 24;
        return m_logFrames <= 0 ? 0 : static_cast<std::size_t>(m_logFrames) * (m_pageBytes + FRAME_HEADER);
    }

    // The log into the main file, synced, and the log truncated; true when
    // done (or when there was nothing to move).
    bool TruncateLog() {
        if (m_db == nullptr || m_logFrames == 0) return m_db != nullptr;
        if (sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
            return false;
        m_logFrames = 0;
        return true;
    }

    void Disconnect() {
        m_statements.reset();
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    // SQLite's quick check: structure of every page, without the cost of
    // comparing indexes against their tables row by row.
    void CheckIntegrity() {
        constexpr std::size_t MAX_REPORT = 300;
        Statement check(m_db, "PRAGMA quick_check");
        std::string report;
        int code;
        while ((code = sqlite3_step(check.Get())) == SQLITE_ROW) {
            const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check.Get(), 0));
            if (line == nullptr || std::string_view(line) == "ok") continue;
            for (const char* c = line; *c != '\0' && report.size() < MAX_REPORT; ++c) report += *c == '\n' ? ' ' : *c;
        }
        if (code != SQLITE_DONE) throw SqliteError(code, std::string("key-value store: ") + sqlite3_errmsg(m_db));
        if (!report.empty()) throw SqliteError(SQLITE_CORRUPT, "key-value store: quick check failed: " + report);
    }

    // One attempt: the pending changes in one transaction. SQLITE_OK, or the
    // code of the step that failed (the changes then stay pending).
    int TryFlush() {
        if (m_db == nullptr) {
            try {
                Connect();
                CreateTable();
            } catch (const SqliteError& error) {
                Disconnect();
                return error.Code();
            }
        }
        try {
            if (!m_statements) m_statements = std::make_unique<FlushStatements>(m_db);
        } catch (const SqliteError& error) {
            return error.Code();
        }
        int code = Run(m_statements->begin);
        if (code != SQLITE_OK) return code;
        code = WritePending();
        if (code == SQLITE_OK) code = Run(m_statements->commit);
        if (code != SQLITE_OK) {
            // Leaves the file at the last good state; the changes stay pending.
            if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return code;
        }
        // Committed: synced in the log (synchronous=FULL), so durable.
        m_pending.clear();
        m_pendingDeleteAll = false;
        return SQLITE_OK;
    }

    void LoadAll() {
        Statement select(m_db, "SELECT key, type, value FROM entries");
        int result;
        while ((result = sqlite3_step(select.Get())) == SQLITE_ROW) {
            sqlite3_stmt* row = select.Get();
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
            switch (static_cast<ValueType>(sqlite3_column_int(row, 1))) {
                case ValueType::Int:
                    m_values.insert_or_assign(key, Value(static_cast<int32_t>(sqlite3_column_int(row, 2))));
                    break;
                case ValueType::Float:
                    // SQLite keeps a NaN as NULL.
                    m_values.insert_or_assign(
                        key, Value(sqlite3_column_type(row, 2) == SQLITE_NULL
                                       ? std::numeric_limits<float>::quiet_NaN()
                                       : static_cast<float>(sqlite3_column_double(row, 2))));
                    break;
                case ValueType::Text: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                    m_values.insert_or_assign(
                        key, Value(std::string(text ? text : "",
                                               static_cast<std::size_t>(sqlite3_column_bytes(row, 2)))));
                    break;
                }
                default:
                    break;  // An unknown tag is skipped, not fatal.
            }
        }
        if (result != SQLITE_DONE) {
            throw SqliteError(result, std::string("key-value store: ") + sqlite3_errmsg(m_db));
        }
    }

    // Applies the pending changes inside the open transaction; SQLITE_OK or
    // the failing code.
    int WritePending() {
        try {
            if (m_pendingDeleteAll) {
                const int code = sqlite3_exec(m_db, "DELETE FROM entries", nullptr, nullptr, nullptr);
                if (code != SQLITE_OK) return code;
            }
            // The texts stay in m_pending until the statements are reset.
            for (const auto& [key, change] : m_pending) {
                sqlite3_stmt* statement = change ? m_statements->upsert.Get() : m_statements->remove.Get();
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                if (change) {
                    if (const auto* i = std::get_if<int32_t>(&*change)) {
                        sqlite3_bind_int(statement, 2, static_cast<int>(ValueType::Int));
                        sqlite3_bind_int(statement, 3, *i);
                    } else if (const auto* f = std::get_if<float>(&*change)) {
                        sqlite3_bind_int(statement, 2, static_cast<int>(ValueType::Float));
                        sqlite3_bind_double(statement, 3, static_cast<double>(*f));
                    } else {
                        const auto& text = std::get<std::string>(*change);
                        sqlite3_bind_int(statement, 2, static_cast<int>(ValueType::Text));
                        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()),
                                          SQLITE_STATIC);
                    }
                }
                const int code = sqlite3_step(statement);
                if (code != SQLITE_DONE) {
                    m_statements->Release();
                    return code == SQLITE_ROW ? SQLITE_ERROR : code;
                }
            }
            m_statements->Release();
            return SQLITE_OK;
        } catch (const SqliteError& error) {
            return error.Code();
        }
    }

    // Steps a statement without results once; SQLITE_OK or the failing code.
    static int Run(const Statement& statement) {
        const int code = sqlite3_step(statement.Get());
        sqlite3_reset(statement.Get());
        return code == SQLITE_DONE ? SQLITE_OK : code;
    }

    mutable std::mutex m_mutex;
    const std::string m_path;
    const Options m_options;
    // The open connection; none after a failed reconnect (the next flush retries).
    sqlite3* m_db = nullptr;
    // Prepared on the first flush of m_db, finalized before it closes.
    std::unique_ptr<FlushStatements> m_statements;
    // Current view: stored values with the pending changes applied.
    std::map<std::string, Value, std::less<>> m_values;
    // Changes since the last flush: a value, or nullopt for a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> m_pending;
    bool m_pendingDeleteAll = false;
    Access m_access = Access::Writable;
    // Pages in the log after the connection's last commit; -1 before it.
    int m_logFrames = -1;
    std::size_t m_pageBytes = 4096;
};

std::mutex s_defaultMutex;
std::unique_ptr<KeyValueStore> s_default;

}  // namespace

const char* KeyValueStore::AccessName(Access access) {
    switch (access) {
        case Access::Writable: return "writable";
        case Access::ReadOnly: return "read-only";
        case Access::MemoryOnly: return "memory only";
    }
    return "unknown";
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
    return Open(path, Options{});
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, const Options& options) {
    return std::make_unique<SqliteKeyValueStore>(path, options);
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenOrRecover(const std::string& path) {
    return OpenOrRecover(path, Options{});
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenOrRecover(const std::string& path, const Options& options) {
    try {
        return Open(path, options);
    } catch (const DamagedError& error) {
        // Read what still can be read before the file is moved.
        KeyValueStoreSalvage::Rows rows = KeyValueStoreSalvage::ReadRows(path);
        const auto aside = SetAside(path);
        if (!aside) {
            // Read-only media: the damaged file stays, never written over.
            Warn(std::string(error.what()) + "; the file cannot be moved aside, so " + std::to_string(rows.size()) +
                 " entries that read back live in memory for this run");
            return std::make_unique<SqliteKeyValueStore>(path, options, std::move(rows));
        }
        auto store = Open(path, options);
        for (const auto& [key, value] : rows) {
            if (const auto* i = std::get_if<int32_t>(&value)) store->SetInt(key, *i);
            else if (const auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
            else store->SetString(key, std::get<std::string>(value));
        }
        const bool saved = store->Flush();
        Warn(std::string(error.what()) + "; moved to " + *aside + ", " + std::to_string(rows.size()) +
             " entries carried over" + (saved ? "" : " (not yet written)"));
        return store;
    }
}

KeyValueStore& KeyValueStore::Default() {
    std::lock_guard lock(s_defaultMutex);
    if (!s_default) {
        s_default = OpenOrRecover(FileSystem::Join(DataRoot::PersistentDataPath(), DEFAULT_FILE_NAME));
    }
    return *s_default;
}

void KeyValueStore::SetDefault(std::unique_ptr<KeyValueStore> store) {
    std::lock_guard lock(s_defaultMutex);
    s_default = std::move(store);
}

void KeyValueStore::ResetDefault() {
    std::lock_guard lock(s_defaultMutex);
    s_default.reset();
}

}  // namespace Platform
