#pragma once
// The application's data root and the two directories under it: persistent data
// (key-value store, secrets, cache files) and a temporary cache.
// The root is, in order: the one set by SetRoot (the app's --data-dir), the
// environment variable HEIST_DATA_DIR, $XDG_DATA_HOME/heist, ~/.local/share/heist.

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class DataRoot {
public:
    static constexpr const char* ENV_VARIABLE = "HEIST_DATA_DIR";
    static constexpr const char* PERSISTENT_DIR = "persistent";
    static constexpr const char* TEMPORARY_DIR = "cache";

    // An empty path returns to the environment and user defaults.
    static void SetRoot(const std::string& path);
    // The chosen root (not created).
    static std::string Root();
    // Directories under the root, created (owner-only) on demand.
    static std::string PersistentDataPath();
    static std::string TemporaryCachePath();
    // Forgets the root set by SetRoot.
    static void Reset();

    // `base`/`name` when `name` is a relative path whose parts are neither empty
    // nor "." nor ".." (so it cannot leave `base`); nullopt otherwise.
    static std::optional<std::string> SafeJoin(std::string_view base, std::string_view name);
    // True when `name` is accepted by SafeJoin.
    static bool IsSafeRelativeName(std::string_view name);
};

}  // namespace Platform
