#pragma once
// Local stand-ins of the maker's native plugins:
//   DeviceLocation     language, country, installed keyboards and the shared
//                      storage permission of the device-settings plugin
//   DevicePermissions  the platform's runtime permissions
//   Broadcast          the application-events plugin, which posts the
//                      device's life-cycle events as named messages
// Each answers from the device facts (DeviceInfo, i.e. the environment) and
// from what a test or a front end scripted, and records the calls made to it.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

// One recorded call of a stand-in: the method name and its arguments as text.
struct PluginCall {
    std::string method;
    std::vector<std::string> arguments;
    bool operator==(const PluginCall&) const = default;
};

class DevicePermissions {
public:
    static constexpr const char* WRITE_EXTERNAL_STORAGE = "android.permission.WRITE_EXTERNAL_STORAGE";

    // Nothing is granted until it was requested (and the request granted) or scripted.
    static bool HasPermission(const std::string& permission);
    // Records the request; grants the permission when requests are granted
    // (the default, as when the user accepts the prompt).
    static void RequestPermission(const std::string& permission);

    // Scripting.
    static void SetGranted(const std::string& permission, bool granted);
    static void SetGrantOnRequest(bool grant);
    // Every permission requested, in order.
    static std::vector<std::string> Requests();
    static void Reset();
};

class DeviceLocation {
public:
    // False when the plugin is missing from the build (scripted); callers
    // then use their neutral answers.
    static bool IsAvailable();
    static void SetAvailable(bool available);

    // The device's country code: the scripted one, else DeviceInfo's region.
    static std::string GetCountry();
    // The device's language tag, e.g. "en-GB": the scripted one, else
    // DeviceInfo's language and region joined with "-".
    static std::string GetLanguageCode();
    // Installed keyboards: the scripted list, else one keyboard of the
    // device's language in the form "en_GB".
    static int32_t GetNumKeyboards();
    // The keyboard's language (e.g. "en_US"); "" for an index out of range.
    static std::string GetKeyboardLanguage(int32_t index);
    // DevicePermissions' answer for WRITE_EXTERNAL_STORAGE.
    static bool CheckWriteExternalPermission();
    // Shows nothing here: forwards the request to DevicePermissions.
    static void RequestWriteExternalStoragePermission(const std::string& title, const std::string& body,
                                                      const std::string& okay);

    // Scripting; std::nullopt goes back to the device's answer.
    static void SetCountry(std::optional<std::string> country);
    static void SetLanguageCode(std::optional<std::string> languageTag);
    static void SetKeyboards(std::optional<std::vector<std::string>> keyboardLanguages);
    // Every call made, in order.
    static std::vector<PluginCall> Calls();
    static void ClearCalls();
    static void Reset();
};

class Broadcast {
public:
    // Receives each posted message: the handler's name and its text argument, if any.
    using MessageSink = std::function<void(const std::string& method, const std::optional<std::string>& argument)>;

    // From now on posted messages go to the sink; messages posted before are
    // delivered at once, in order.
    static void Start();
    static int32_t StartCount();
    static bool IsStarted();

    // The receiving side (set by the application-event receiver before it starts the plugin).
    static void SetMessageSink(MessageSink sink);
    // Posts one application event as the native side would (tests, front end).
    // Held until Start; dropped when no sink is set.
    static void Post(const std::string& method, std::optional<std::string> argument = std::nullopt);
    static void Reset();
};

}  // namespace Platform
