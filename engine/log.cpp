/*
 * Sends each message to one process-wide sink, or to stderr when none is set, and lets LogCapture
 * take the sink's place for its lifetime. The sink mutex stays locked while the sink runs, so
 * messages arrive one at a time and a sink must not log or change the sink itself. Nested captures
 * must end in reverse order, as each puts back the sink it found.
 */
#include "engine/log.h"

#include <cstdio>

namespace Engine {

namespace {
std::mutex& SinkMutex() {
    static std::mutex s_mutex;
    return s_mutex;
}
LogSink& CurrentSink() {
    static LogSink s_sink;
    return s_sink;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Assert: return "assert";
        case LogLevel::Exception: return "exception";
    }
    return "log";
}

void Log::Write(LogLevel level, std::string_view message) {
    // A string_view need not end in a null character; the copy gives c_str() one and the sink its
    // std::string.
    std::string text(message);
    std::lock_guard lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(level, text);
    } else {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
    }
}

LogSink Log::SetSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    LogSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    // The sink keeps this object's address. Entries have their own mutex, so reading them does not
    // wait for the sink mutex.
    m_previous = Log::SetSink([this](LogLevel level, const std::string& message) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({level, message});
    });
}

// SetSink waits for a running Write, so no call is still inside the lambda when the members go.
LogCapture::~LogCapture() { Log::SetSink(std::move(m_previous)); }

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& e : m_entries) n += e.level == level ? 1 : 0;
    return n;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_entries)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    for (const auto& e : m_entries)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace Engine
