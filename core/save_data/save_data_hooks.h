#pragma once
// The few outside facts save data needs, each behind one replaceable function:
// the application version written into every stored bucket, and the log that
// receives warnings about damaged stored buckets.

#include <functional>
#include <string>
#include <string_view>

namespace SVCore::SaveData {

class SaveDataHooks {
public:
    // The application version text written as a bucket's "version".
    static std::string ApplicationVersion();
    // Writes one warning to the engine log.
    static void Warning(std::string_view message);

    // Replace the version source; an empty function restores the device's.
    static void SetVersionSource(std::function<std::string()> source);
    // Back to the device's version.
    static void Reset();
};

}  // namespace SVCore::SaveData
