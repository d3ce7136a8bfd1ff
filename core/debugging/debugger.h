#pragma once
// The framework's debugging aids. The logger is inert: its operations do
// nothing. What runs: Init (first of all at start-up) reads the settings asset,
// the colour and indentation helpers, and the indented rendering of back-end
// tables (ServerObjectAsString).

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace SVCore::Debugging {

class Debugger {
public:
    enum class Severity : int32_t { MESSAGE = 1, WARNING = 16, ERROR = 256 };
    enum class Colour : int32_t { WHITE = 0, RED = 1, BLUE = 2, GREEN = 3, YELLOW = 4, BLACK = 5 };
    static constexpr const char* DEBUGGER_SETTINGS_RESOURCES_PATH = "DebuggerSettings/DebuggerSettings";

    // Loads the settings asset when present and walks it; nothing is configured from it.
    static void Init(int32_t gameSystems = 0);

    // The logging operations do nothing. `system` is a value of
    // SharedSystems::Systems, -1 for none; a dictionary is string-keyed.
    static void Log(std::string_view, Severity = Severity::MESSAGE, int32_t = -1, Colour = Colour::WHITE) {}
    static void Log(std::string_view, int32_t, Colour = Colour::WHITE) {}
    static void Warning(std::string_view, int32_t = -1) {}
    static void Error(std::string_view) {}
    static void Assert(bool, std::string_view) {}
    static void LogHashtableAsJson(std::string_view, const Utils::JsonTable&, int32_t = -1) {}
    static void PrintHashTableAsServerObject(const Utils::JsonTable&, std::string_view = "object", int32_t = -1) {}
    static void PrintDictionaryAsServerObject(const std::map<std::string, Utils::JsonValue>&,
                                              std::string_view = "object", int32_t = -1) {}
    static void PrintHashTableKeys(const Utils::JsonTable&, std::string_view = "object", int32_t = -1) {}
    static void LogInternal(std::string_view, Severity = Severity::MESSAGE, int32_t = -1, Colour = Colour::WHITE) {}
    static void ErrorInternal(std::string_view, int32_t = -1) {}
    static void SetLoggingEnabled(bool, int32_t) {}
    static void SetLoggingLevel(Severity) {}
    static void EnableAllSystems(bool = true) {}
    static void EnableDebugPopups(bool) {}
    static void CloseFileStream() {}

    static void IgnoreStackTrace(std::string stackTrace);
    static bool IsStackTraceIgnored(std::string_view stackTrace);
    static void ClearIgnoredStackTraces();
    // "RRGGBBAA" of the colour; "C0C0C0FF" for a value outside the list.
    static std::string GetColour(Colour colour);
    // `level` tab characters; none for 0 or less.
    static std::string GetTabs(int level);
    // The table as indented text, entries in table order.
    static std::string ServerObjectAsString(const Utils::JsonTable& table, int level = 0);

private:
    static std::set<std::string, std::less<>>& IgnoreDebug();
};

}  // namespace SVCore::Debugging
