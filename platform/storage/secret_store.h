#pragma once
// Protected store for secrets (name -> secret text): one file readable and
// writable by the owner only (0600, in a 0700 directory), rewritten atomically
// on every change. Values are never logged.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class SecretStore {
public:
    static constexpr const char* DEFAULT_FILE_NAME = "secrets.dat";

    // The store kept in `filePath`; its directory is created (0700) when missing.
    explicit SecretStore(std::string filePath);

    std::optional<std::string> Get(std::string_view name) const;
    bool Has(std::string_view name) const;
    // False when the file could not be written (the previous state is kept).
    bool Set(std::string_view name, std::string_view secret);
    bool Delete(std::string_view name);
    const std::string& FilePath() const { return m_filePath; }

    // The process-wide store at <persistent dir>/secrets.dat, or the one a test installed.
    static SecretStore& Default();
    static void SetDefault(std::unique_ptr<SecretStore> store);
    static void ResetDefault();

private:
    void LoadLocked() const;
    bool SaveLocked(const std::map<std::string, std::string, std::less<>>& secrets) const;

    std::string m_filePath;
    mutable std::mutex m_mutex;
    mutable bool m_loaded = false;
    mutable std::map<std::string, std::string, std::less<>> m_secrets;
};

}  // namespace Platform
