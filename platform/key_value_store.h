#pragma once
// The persistent key-value store (integers, floats, texts) on SQLite.
// Writes go to memory first; Flush() writes every change since the last flush
// in one transaction, so a crash never leaves half of one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class KeyValueStore {
public:
    // Opens (creating when missing) the store file. Throws std::runtime_error
    // when the file cannot be opened as a database.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    struct Options {
        // How long a flush waits for another connection's lock before it fails.
        int busyTimeoutMillis = 2000;
    };
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, const Options& options);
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
    // Writes pending changes in one transaction; false (and nothing written,
    // changes kept pending) when the transaction fails.
    virtual bool Flush() = 0;
    // True while changes wait for a flush.
    virtual bool HasPendingChanges() const { return false; }

    // The process-wide store used by the service layer; opened on first use at
    // DataRoot's persistent directory, or the one a test installed.
    static KeyValueStore& Default();
    static void SetDefault(std::unique_ptr<KeyValueStore> store);
    static void ResetDefault();
};

}  // namespace Platform
