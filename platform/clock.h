#pragma once
// Wall clock in milliseconds since 1970-01-01 00:00 UTC, injectable for tests.

#include <cstdint>
#include <functional>

namespace Platform::Clock {

// Whole milliseconds since the epoch (UTC), from the injected source or the system clock.
int64_t NowMillis();
// Local time zone's current offset from UTC, in seconds (injectable too).
int64_t UtcOffsetSeconds();

// Replace the sources; an empty function restores the system clock.
void SetNowSource(std::function<int64_t()> source);
void SetUtcOffsetSource(std::function<int64_t()> source);
void Reset();

}  // namespace Platform::Clock
