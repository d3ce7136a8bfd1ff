/*
 * Keeps int, float and string values in memory and writes them to an SQLite table when Flush is
 * called. Opening loads the whole table into a map, so reads are answered without the database;
 * sets and deletions change the map at once and are also noted as pending. Flush applies the
 * pending changes in one transaction and forgets them after the commit, so a failed flush can be
 * repeated. One mutex guards the map, the pending changes and the flush. A process-wide default
 * store is opened on first use, behind a lock of its own.
 */
#include "platform/key_value_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace Platform {

namespace {

// Stored type tags; the column `type` keeps them so a read of another type can
// answer the default.
enum class ValueType : int { Int = 1, Float = 2, Text = 3 };

using Value = std::variant<int32_t, float, std::string>;

// Owns one prepared statement. It must be gone before the connection closes, since sqlite3_close
// refuses while statements are open, so the users below keep it local to a function.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            std::string message = sqlite3_errmsg(db);
            // The destructor does not run when the constructor throws, so the cleanup is done
            // here, after the message was copied.
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            throw std::runtime_error("key-value store: " + message);
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* Get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

class SqliteKeyValueStore final : public KeyValueStore {
public:
    SqliteKeyValueStore(const std::string& path, const Options& options) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the error text and must be
            // closed; it is null when memory ran out.
            std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw std::runtime_error("key-value store: cannot open " + path + ": " + message);
        }
        // A throwing constructor skips the destructor, so the connection is closed here before the
        // error goes on.
        try {
            // Set before the first statement, so that the ones below already wait for a lock held
            // by another connection.
            sqlite3_busy_timeout(m_db, options.busyTimeoutMillis);
            Exec("PRAGMA journal_mode=WAL");
            Exec("PRAGMA synchronous=FULL");
            // The value column has no declared type, so SQLite stores an integer, real or text as
            // it was bound, without converting it.
            Exec("CREATE TABLE IF NOT EXISTS entries ("
                 "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
            LoadAll();
        } catch (...) {
            sqlite3_close(m_db);
            throw;
        }
    }

    // Does not flush: changes still pending are lost.
    ~SqliteKeyValueStore() override { sqlite3_close(m_db); }

    bool HasKey(std::string_view key) const override {
        std::lock_guard lock(m_mutex);
        return m_values.find(key) != m_values.end();
    }

    // No conversion takes place: a key holding the float 2.0 gives the default here, although
    // HasKey is true for it.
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

    // The deletion is noted even if the key is not in the map, and it replaces a pending value for
    // the same key.
    void DeleteKey(std::string_view key) override {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it != m_values.end()) m_values.erase(it);
        m_pending.insert_or_assign(std::string(key), std::nullopt);
    }

    // Earlier pending changes are dropped because the table will be emptied anyway. After
    // SetInt("a", 1), DeleteAll and SetInt("b", 2), a flush deletes all rows and then writes just
    // "b".
    void DeleteAll() override {
        std::lock_guard lock(m_mutex);
        m_values.clear();
        m_pending.clear();
        m_pendingDeleteAll = true;
    }

    // Holds the mutex throughout, so no change can slip in between writing the pending ones and
    // clearing them; other threads' reads and sets wait meanwhile. With nothing pending it returns
    // true without touching the file.
    bool Flush() override {
        std::lock_guard lock(m_mutex);
        if (!m_pendingDeleteAll && m_pending.empty()) return true;
        // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not
        // halfway through the changes.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        bool ok = WritePending();
        if (ok) ok = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            // Leaves the file at the last good state; the changes stay pending.
            if (!sqlite3_get_autocommit(m_db)) {
                // Reached while the transaction is still open; after some errors SQLite has
                // already rolled it back by itself.
                sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return false;
        }
        m_pending.clear();
        m_pendingDeleteAll = false;
        return true;
    }

    bool HasPendingChanges() const override {
        std::lock_guard lock(m_mutex);
        return m_pendingDeleteAll || !m_pending.empty();
    }

private:
    template <typename T>
    T GetAs(std::string_view key, T defaultValue) const {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it == m_values.end()) return defaultValue;
        // get_if yields null when the stored type is not T, which leads to the default.
        if (const auto* value = std::get_if<T>(&it->second)) return *value;
        return defaultValue;
    }

    // The pending entry is keyed too, so setting one key five times between flushes writes one row
    // with the last value.
    void Set(std::string_view key, Value value) {
        std::lock_guard lock(m_mutex);
        m_values.insert_or_assign(std::string(key), value);
        m_pending.insert_or_assign(std::string(key), std::move(value));
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The text is copied before sqlite3_free releases it.
            std::string message = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            throw std::runtime_error("key-value store: " + message);
        }
    }

    void LoadAll() {
        Statement select(m_db, "SELECT key, type, value FROM entries");
        int result;
        while ((result = sqlite3_step(select.Get())) == SQLITE_ROW) {
            sqlite3_stmt* row = select.Get();
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            // The length comes from SQLite, not from a terminator, so NUL bytes inside a key
            // survive. It is asked for after column_text, so it counts the bytes of the UTF-8
            // form.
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
                // The key then counts as missing, but its row stays in the file until it is
                // overwritten or deleted.
                default:
                    break;  // An unknown tag is skipped, not fatal.
            }
        }
        // Ending for another reason than the last row means a read error. Throwing makes the open
        // fail, so a half-loaded store is never used.
        if (result != SQLITE_DONE) {
            throw std::runtime_error(std::string("key-value store: ") + sqlite3_errmsg(m_db));
        }
    }

    // Applies the pending changes inside the open transaction.
    bool WritePending() {
        // Preparing a statement can throw; turning that into false lets Flush roll back and keep
        // the changes.
        try {
            // The full delete must come first, because m_pending holds just the changes made after
            // DeleteAll.
            if (m_pendingDeleteAll &&
                sqlite3_exec(m_db, "DELETE FROM entries", nullptr, nullptr, nullptr) != SQLITE_OK) {
                return false;
            }
            Statement upsert(m_db, "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)");
            Statement remove(m_db, "DELETE FROM entries WHERE key = ?1");
            for (const auto& [key, change] : m_pending) {
                sqlite3_stmt* statement = change ? upsert.Get() : remove.Get();
                // Both statements are reused for many keys. SQLite refuses new bindings on a
                // statement that was stepped and not reset, and clearing keeps values of the
                // previous key from lingering.
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
                sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                if (change) {
                    if (const auto* i = std::get_if<int32_t>(&*change)) {
                        sqlite3_bind_int(statement, 2, static_cast<int>(ValueType::Int));
                        sqlite3_bind_int(statement, 3, *i);
                    } else if (const auto* f = std::get_if<float>(&*change)) {
                        sqlite3_bind_int(statement, 2, static_cast<int>(ValueType::Float));
                        // Widening a float to double is exact, so the cast back in LoadAll gives
                        // the same value.
                        sqlite3_bind_double(statement, 3, static_cast<double>(*f));
                    } else {
                        const auto& text = std::get<std::string>(*change);
                        sqlite3_bind_int(statement, 2, static_cast<int>(ValueType::Text));
                        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()),
                                          SQLITE_TRANSIENT);
                    }
                }
                if (sqlite3_step(statement) != SQLITE_DONE) return false;
            }
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    // Current view: stored values with the pending changes applied.
    std::map<std::string, Value, std::less<>> m_values;
    // Changes since the last flush: a value, or nullopt for a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> m_pending;
    // Applied before the entries of m_pending.
    bool m_pendingDeleteAll = false;
};

// Guards the pointer below, not the store's contents, which have their own mutex.
std::mutex s_defaultMutex;
std::unique_ptr<KeyValueStore> s_default;

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
    return Open(path, Options{});
}

// Throws std::runtime_error when the file cannot be opened or read; it does not return null.
std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, const Options& options) {
    return std::make_unique<SqliteKeyValueStore>(path, options);
}

// The reference is valid until SetDefault or ResetDefault replaces the store.
KeyValueStore& KeyValueStore::Default() {
    std::lock_guard lock(s_defaultMutex);
    if (!s_default) {
        std::string path = FileSystem::Join(DataRoot::PersistentDataPath(), DEFAULT_FILE_NAME);
        try {
            s_default = Open(path);
        } catch (const std::runtime_error& error) {
            // A damaged file is kept aside (not deleted) and a fresh store started,
            // so the game still runs.
            std::string aside = path + ".damaged-" + std::to_string(Clock::NowMillis());
            std::fprintf(stderr, "key-value store damaged (%s); moved to %s\n", error.what(), aside.c_str());
            std::rename(path.c_str(), aside.c_str());
            // The write-ahead log moves with its database: it may hold commits not yet in the main
            // file, and it must not lie beside the new one. The "-shm" file is just an index that
            // SQLite rebuilds, so it is removed.
            std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
            std::remove((path + "-shm").c_str());
            // If this fails as well, the exception reaches the caller and s_default stays empty,
            // so the next call tries again.
            s_default = Open(path);
        }
    }
    return *s_default;
}

// Destroys the previous store without flushing it, so flush first if its changes matter.
// References obtained from Default dangle afterwards; the same goes for ResetDefault.
void KeyValueStore::SetDefault(std::unique_ptr<KeyValueStore> store) {
    std::lock_guard lock(s_defaultMutex);
    s_default = std::move(store);
}

void KeyValueStore::ResetDefault() {
    std::lock_guard lock(s_defaultMutex);
    s_default.reset();
}

}  // namespace Platform
