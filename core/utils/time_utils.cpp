/*
 * Converts between UTC epoch milliseconds and a calendar DateTime counted in 100 ns ticks, and
 * turns such times into date text. Both date strings and the weekday go through
 * GetDateTimeFromEpochTime, which checks the range before scaling up to ticks, while
 * ConvertDateTimeToEpochTime rounds ticks back to milliseconds. The mutable state kept here is the
 * month name provider, guarded by a mutex and cleared by the reset hook registered at the end.
 */
#include "core/utils/time_utils.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/clock.h"
#include "platform/reset_hooks.h"

namespace SVCore::Utils {

namespace {

using namespace std::chrono;

constexpr int64_t TICKS_PER_MS = 10000;

std::mutex s_monthMutex;
// Guarded by s_monthMutex. While it is empty, the English names are used.
std::function<std::string(int)> s_monthNames;

std::string EnglishMonthName(int month) {
    static constexpr std::array<const char*, 12> NAMES = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
    return (month >= 1 && month <= 12) ? NAMES[static_cast<std::size_t>(month - 1)] : "";
}

// Floor, not truncation, keeps times before 1970 on the right day: -1 ms is 31 December 1969, with
// a time of day of 23:59:59.999 instead of a negative one.
year_month_day DateOf(DateTime::TimePoint t) { return year_month_day(floor<days>(t)); }
DateTime::Ticks TimeOfDay(DateTime::TimePoint t) { return t - floor<days>(t); }

}  // namespace

// ---------------------------------------------------------------- DateTime

DateTime DateTime::FromParts(int y, int mo, int d, int h, int mi, int s, int ms) {
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    // The year is checked separately because chrono's own range is wider; date.ok() rejects days
    // the month lacks, such as 29 February 2023.
    if (y < 1 || y > 9999 || !date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 ||
        ms > 999)
        throw std::out_of_range("DateTime: no such date or time of day");
    const auto t = sys_days(date) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
    return DateTime(time_point_cast<Ticks>(t));
}

int DateTime::Year() const { return static_cast<int>(DateOf(m_time).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(DateOf(m_time).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(DateOf(m_time).day())); }
// Needs no modulo, as a time of day is under 24 hours. The smaller units count from midnight, so
// 13:45 is 825 minutes, and 825 % 60 gives 45.
int DateTime::Hour() const { return static_cast<int>(duration_cast<hours>(TimeOfDay(m_time)).count()); }
int DateTime::Minute() const { return static_cast<int>(duration_cast<minutes>(TimeOfDay(m_time)).count() % 60); }
int DateTime::Second() const { return static_cast<int>(duration_cast<seconds>(TimeOfDay(m_time)).count() % 60); }
int DateTime::Millisecond() const {
    return static_cast<int>(duration_cast<milliseconds>(TimeOfDay(m_time)).count() % 1000);
}
DayOfWeek DateTime::GetDayOfWeek() const {
    // c_encoding counts from Sunday = 0 to Saturday = 6, and the cast relies on DayOfWeek using
    // the same numbers.
    return static_cast<DayOfWeek>(weekday(floor<days>(m_time)).c_encoding());
}

// ---------------------------------------------------------------- TimeUtils

int64_t TimeUtils::GetEpochTimeMills() { return Platform::Clock::NowMillis(); }

int64_t TimeUtils::GetEpochTimeSeconds() { return GetEpochTimeMills() / 1000; }

// Division drops a part hour towards zero: 19800 s (+5:30) gives 5 and -12600 s (-3:30) gives -3.
int TimeUtils::GetUTCOffsetHours() { return static_cast<int>(Platform::Clock::UtcOffsetSeconds() / 3600); }

int64_t TimeUtils::GetTimeMills(int y, int m, int d) {
    // The time is one second past midnight UTC, so 1 January 1970 gives 1000. Earlier dates come
    // out negative and are returned as 0; an impossible date throws.
    const DateTime date = DateTime::FromParts(y, m, d, 0, 0, 1);
    const int64_t ms = ConvertDateTimeToEpochTime(date);
    return ms > 0 ? ms : 0;
}

DateTime TimeUtils::GetDateTimeFromEpochTime(int64_t eventTime) {
    // Years 1 to 9999, as the calendar type holds them (and far from overflow).
    constexpr int64_t MIN_MS = -62135596800000LL, MAX_MS = 253402300799999LL;
    // Must come before the multiplication below, which could overflow for an unchecked value.
    if (eventTime < MIN_MS || eventTime > MAX_MS) throw std::out_of_range("TimeUtils: time outside years 1..9999");
    return DateTime(DateTime::TimePoint(DateTime::Ticks(eventTime * TICKS_PER_MS)));
}

std::string TimeUtils::GetDateStringFromEpochTime(int64_t eventTime) {
    const DateTime t = GetDateTimeFromEpochTime(eventTime);
    std::function<std::string(int)> names;
    {
        // The provider is copied under the lock and called after its release, so it may itself
        // call SetMonthNameProvider without deadlock, and a replacement meanwhile cannot destroy
        // the copy in use.
        std::lock_guard lock(s_monthMutex);
        names = s_monthNames;
    }
    const std::string month = names ? names(t.Month()) : EnglishMonthName(t.Month());
    return std::to_string(t.Day()) + " " + month + " " + std::to_string(t.Year());
}

std::string TimeUtils::GetDateStringAsNumberFormatFromEpochTime(int64_t eventTime) {
    const DateTime t = GetDateTimeFromEpochTime(eventTime);
    char buf[32];
    // Only month and year are padded: time 0 gives "1.01.70".
    std::snprintf(buf, sizeof buf, "%d.%02d.%02d", t.Day(), t.Month(), t.Year() % 100);
    return buf;
}

DayOfWeek TimeUtils::GetDayOfTheWeek(int offset) {
    int d = static_cast<int>(GetDateTimeFromEpochTime(GetEpochTimeMills()).GetDayOfWeek()) + offset;
    // Wraps once, which suffices for offsets from -7 to 7: Saturday (6) plus 1 is 7 and becomes
    // Sunday (0).
    if (d >= 7) d -= 7;
    else if (d < 0) d += 7;
    return static_cast<DayOfWeek>(d);
}

int64_t TimeUtils::ConvertDateTimeToEpochTime(const DateTime& date) {
    const int64_t ticks = date.TicksSinceEpoch();
    int64_t q = ticks / TICKS_PER_MS;
    int64_t r = ticks % TICKS_PER_MS;
    // Division truncates towards zero, so a negative remainder is moved into 0..9999: -15000 ticks
    // become q = -2, r = 5000.
    if (r < 0) {  // floor division
        r += TICKS_PER_MS;
        --q;
    }
    // Rounds to the nearest millisecond, with exact halves going to the even one: 15000 ticks give
    // 2, and so do 25000.
    if (r > TICKS_PER_MS / 2 || (r == TICKS_PER_MS / 2 && (q & 1) != 0)) ++q;
    return q;
}

double TimeUtils::MillisecondsToSeconds(int64_t ms) { return static_cast<double>(ms) / 1000.0; }

void TimeUtils::SetMonthNameProvider(std::function<std::string(int)> provider) {
    std::lock_guard lock(s_monthMutex);
    s_monthNames = std::move(provider);
}

void TimeUtils::ResetForTests() { SetMonthNameProvider(nullptr); }

}  // namespace SVCore::Utils

namespace {
// The variable exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Services, &SVCore::Utils::TimeUtils::ResetForTests);
}  // namespace
