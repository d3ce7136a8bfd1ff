/*
 * Answers time and zone offset from a replaceable source, or from the system when none is set. One
 * mutex guards both sources, and Reset empties them together.
 */
#include "platform/clock.h"
#include "platform/reset_hooks.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <utility>

namespace Platform::Clock {

namespace {

std::mutex s_mutex;
std::function<int64_t()> s_nowSource;
std::function<int64_t()> s_offsetSource;

int64_t SystemNowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemUtcOffsetSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // A failed conversion counts as UTC; otherwise the offset is in seconds east of it, such as
    // 3600 for one hour ahead.
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<int64_t>(local.tm_gmtoff);
}

}  // namespace

int64_t NowMillis() {
    std::function<int64_t()> source;
    {
        // The source is copied under the lock and called after it is released. The mutex is not
        // recursive, so a source that itself used this clock would otherwise deadlock.
        std::lock_guard lock(s_mutex);
        source = s_nowSource;
    }
    return source ? source() : SystemNowMillis();
}

int64_t UtcOffsetSeconds() {
    std::function<int64_t()> source;
    {
        std::lock_guard lock(s_mutex);
        source = s_offsetSource;
    }
    return source ? source() : SystemUtcOffsetSeconds();
}

void SetNowSource(std::function<int64_t()> source) {
    std::lock_guard lock(s_mutex);
    s_nowSource = std::move(source);
}

void SetUtcOffsetSource(std::function<int64_t()> source) {
    std::lock_guard lock(s_mutex);
    s_offsetSource = std::move(source);
}

void Reset() {
    std::lock_guard lock(s_mutex);
    s_nowSource = nullptr;
    s_offsetSource = nullptr;
}

}  // namespace Platform::Clock

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::Clock::Reset);
}  // namespace
