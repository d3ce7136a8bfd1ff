#pragma once
// Engine log with levels. The default sink writes to stderr; tests install a
// LogCapture to read what was logged. Safe to call from any thread.

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Log, Warning, Error, Assert, Exception };

struct LogEntry {
    LogLevel level;
    std::string message;
};

using LogSink = std::function<void(LogLevel, const std::string&)>;

class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Log, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Assertion(std::string_view message) { Write(LogLevel::Assert, message); }
    static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }
    static void Exception(const std::exception& e) { Write(LogLevel::Exception, e.what()); }

    // Replaces the sink (an empty function restores stderr); answers the previous one.
    static LogSink SetSink(LogSink sink);
    static void ResetSink() { SetSink({}); }
    static const char* LevelName(LogLevel level);
};

// Records every entry while alive and restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    size_t Count(LogLevel level) const;
    // True when some entry (of the level, when given) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    LogSink m_previous;
};

}  // namespace Engine
