/*
 * Checks the platform clock's two readings, milliseconds since the epoch and seconds of offset
 * from UTC, against the system clock, injected sources and the TZ variable. Injected sources and
 * TZ belong to the whole process, so the fixture saves TZ before each test and undoes both
 * afterwards.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied, because a later setenv may invalidate the text getenv returned. An empty
        // optional means TZ was not set at all.
        if (tz) m_savedTz = tz;
    }
    void TearDown() override {
        Platform::Clock::Reset();
        if (m_savedTz) setenv("TZ", m_savedTz->c_str(), 1);
        else unsetenv("TZ");
        // Makes the C library read the restored TZ again.
        tzset();
    }
    std::optional<std::string> m_savedTz;
};

TEST_F(ClockTest, SystemClockIsMillisecondsSinceEpoch) {
    using namespace std::chrono;
    int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t now = Platform::Clock::NowMillis();
    int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST_F(ClockTest, InjectedSourcesReplaceAndResetRestores) {
    int64_t fake = 1'700'000'001'999;
    // The source refers to the local variable, so it has to be removed before the test returns.
    Platform::Clock::SetNowSource([&] { return fake; });
    Platform::Clock::SetUtcOffsetSource([] { return int64_t{-12600}; });
    EXPECT_EQ(Platform::Clock::NowMillis(), 1'700'000'001'999);
    fake += 5;
    EXPECT_EQ(Platform::Clock::NowMillis(), 1'700'000'002'004);
    EXPECT_EQ(Platform::Clock::UtcOffsetSeconds(), -12600);

    Platform::Clock::SetNowSource(nullptr);
    // Above the injected time, so the real clock is back, while the injected offset stays until
    // Reset.
    EXPECT_GT(Platform::Clock::NowMillis(), 1'750'000'000'000);
    EXPECT_EQ(Platform::Clock::UtcOffsetSeconds(), -12600);
    Platform::Clock::Reset();
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(Platform::Clock::UtcOffsetSeconds(), 0);
}

TEST_F(ClockTest, UtcOffsetFollowsTheLocalZone) {
    struct Case {
        const char* tz;
        int64_t seconds;
    };
    // POSIX zone names count hours west of UTC.
    const Case cases[] = {{"UTC0", 0}, {"AAA-1", 3600}, {"IST-5:30", 19800}, {"NST3:30", -12600}};
    // The sign turns round: "IST-5:30" is 5 * 3600 + 30 * 60 = 19800 seconds east.
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(Platform::Clock::UtcOffsetSeconds(), c.seconds) << c.tz;
    }
}

}  // namespace
