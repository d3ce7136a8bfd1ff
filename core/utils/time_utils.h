#pragma once
// The clock in milliseconds since 1970 (UTC), the time-zone offset and a few
// date helpers. Reads Platform::Clock, so tests inject both clock and zone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace SVCore::Utils {

enum class DayOfWeek : int32_t { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and clock reading with 100-nanosecond resolution, taken as
// UTC. Default: 1970-01-01 00:00:00.
class DateTime {
public:
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, Ticks>;

    DateTime() = default;
    explicit DateTime(TimePoint t) : m_time(t) {}
    // Throws std::out_of_range for a date or time of day that does not exist.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);

    int Year() const;
    int Month() const;  // 1..12
    int Day() const;    // 1..31
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    DayOfWeek GetDayOfWeek() const;
    TimePoint Time() const { return m_time; }
    // 100-ns units since 1970-01-01 00:00 UTC.
    int64_t TicksSinceEpoch() const { return m_time.time_since_epoch().count(); }

    DateTime AddTicks(int64_t ticks) const { return DateTime(m_time + Ticks(ticks)); }
    bool operator==(const DateTime&) const = default;

private:
    TimePoint m_time{};
};

class TimeUtils {
public:
    static constexpr int32_t SECOND = 1000;
    static constexpr int32_t MINUTE = 60000;
    static constexpr int32_t HOUR = 3600000;
    static constexpr int32_t DAY = 86400000;
    static constexpr int64_t MS_IN_DAYS = 86400000;

    // Whole milliseconds since 1970-01-01 00:00 UTC.
    static int64_t GetEpochTimeMills();
    // GetEpochTimeMills() / 1000, truncated.
    static int64_t GetEpochTimeSeconds();
    // The local zone's current offset from UTC in whole hours, truncated
    // toward zero (+5:30 gives 5, -3:30 gives -3).
    static int GetUTCOffsetHours();

    // Milliseconds from the epoch to 00:00:01 UTC of the date; 0 when that
    // moment is not after the epoch. Throws std::out_of_range for a date that
    // does not exist.
    static int64_t GetTimeMills(int year, int month, int day);
    // Throws std::out_of_range outside the years 1..9999 (also for the
    // helpers below that take an event time).
    static DateTime GetDateTimeFromEpochTime(int64_t eventTime);
    // "27 December 2026": day without leading zero, the month's full name in
    // the current language, the year.
    static std::string GetDateStringFromEpochTime(int64_t eventTime);
    // "27.12.26".
    static std::string GetDateStringAsNumberFormatFromEpochTime(int64_t eventTime);
    // Today's UTC day of the week plus `offset` (meant for -7..7), brought into
    // 0..6 by one correction of 7.
    static DayOfWeek GetDayOfTheWeek(int offset = 0);
    // Milliseconds from the epoch to `date`, rounded to the nearest whole
    // millisecond, halves to even.
    static int64_t ConvertDateTimeToEpochTime(const DateTime& date);
    static double MillisecondsToSeconds(int64_t ms);

    // Full month names of the current language, month 1..12. English by
    // default; the localisation sets its own. An empty function restores it.
    static void SetMonthNameProvider(std::function<std::string(int month)> provider);
    static void ResetForTests();
};

}  // namespace SVCore::Utils
