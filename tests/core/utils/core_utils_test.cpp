/*
 * Checks the small helpers for time, digests, compression and text files against fixed values. The
 * time tests replace the platform clock, so their answers do not depend on the machine or the day.
 * Digest tests compare with known results and pin down how non-ASCII text is reduced before
 * hashing. Compression is tested as a round trip and with damaged or oversized input, which must
 * yield an empty optional. The file tests work in a temporary directory of their own and cover
 * line endings, name fallback and encodings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/utils/compression.h"
#include "core/utils/crypto.h"
#include "core/utils/encryption.h"
#include "core/utils/file_utils.h"
#include "core/utils/time_utils.h"
#include "platform/clock.h"
#include "platform/codec/crypto.h"
#include "platform/codec/gzip.h"

using namespace SVCore::Utils;

namespace {

// The clock sources and the settings in TimeUtils are static, so they are reset before and after a
// test. Otherwise a fixed time or a replaced month name would leak into the next one.
class TimeUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Clock::Reset();
        TimeUtils::ResetForTests();
    }
    void TearDown() override {
        Platform::Clock::Reset();
        TimeUtils::ResetForTests();
    }
    static void SetNow(int64_t ms) {
        // The lambda copies ms, so the clock stands still at that value and stays valid after
        // SetNow() returns.
        Platform::Clock::SetNowSource([ms] { return ms; });
    }
};

// 2026-12-27 13:45:30.250 UTC, a Sunday.
constexpr int64_t SUNDAY_MS = 1798379130250;

}  // namespace

// ---------------------------------------------------------------- time

TEST_F(TimeUtilsTest, EpochClockTruncatesToWholeSeconds) {
    SetNow(1700000001999);
    EXPECT_EQ(TimeUtils::GetEpochTimeMills(), 1700000001999);
    EXPECT_EQ(TimeUtils::GetEpochTimeSeconds(), 1700000001);
    // One millisecond short of a second still reads as 0, so the value is cut off and not rounded.
    SetNow(999);
    EXPECT_EQ(TimeUtils::GetEpochTimeSeconds(), 0);
}

TEST_F(TimeUtilsTest, UtcOffsetInWholeHoursTowardZero) {
    struct Case {
        int64_t seconds;
        int hours;
    };
    // The offsets with half hours show the direction of rounding: 5.5 h gives 5 and -3.5 h gives
    // -3. For -1800 s the answer is 0, where rounding down would give -1.
    for (Case c : {Case{0, 0}, Case{3600, 1}, Case{5 * 3600 + 1800, 5}, Case{-(3 * 3600 + 1800), -3},
                   Case{-1800, 0}, Case{14 * 3600, 14}, Case{-12 * 3600, -12}}) {
        Platform::Clock::SetUtcOffsetSource([c] { return c.seconds; });
        EXPECT_EQ(TimeUtils::GetUTCOffsetHours(), c.hours) << c.seconds;
    }
}

TEST_F(TimeUtilsTest, DateHelpers) {
    EXPECT_EQ(TimeUtils::GetTimeMills(1970, 1, 1), 1000);  // one second after midnight
    EXPECT_EQ(TimeUtils::GetTimeMills(2000, 2, 29), 951782401000);
    // One second after midnight on that day would be -86399000, but times before the epoch come
    // back as 0.
    EXPECT_EQ(TimeUtils::GetTimeMills(1969, 12, 31), 0);
    // 2001 is not a leap year. Impossible dates are rejected, not carried over into the next
    // month.
    EXPECT_THROW(TimeUtils::GetTimeMills(2001, 2, 29), std::out_of_range);
    EXPECT_THROW(TimeUtils::GetTimeMills(2001, 13, 1), std::out_of_range);

    const DateTime t = TimeUtils::GetDateTimeFromEpochTime(SUNDAY_MS);
    EXPECT_EQ(t.Year(), 2026);
    EXPECT_EQ(t.Month(), 12);
    EXPECT_EQ(t.Day(), 27);
    EXPECT_EQ(t.Hour(), 13);
    EXPECT_EQ(t.Minute(), 45);
    EXPECT_EQ(t.Second(), 30);
    EXPECT_EQ(t.Millisecond(), 250);
    EXPECT_EQ(t.GetDayOfWeek(), DayOfWeek::Sunday);
    // Unlike GetTimeMills(), this conversion accepts times before the epoch: -1 ms is the last
    // millisecond of 1969.
    EXPECT_EQ(TimeUtils::GetDateTimeFromEpochTime(-1).Year(), 1969);
    // The last millisecond of the year 9999, still accepted. Values far beyond it on either side
    // throw.
    EXPECT_EQ(TimeUtils::GetDateTimeFromEpochTime(253402300799999).Year(), 9999);
    EXPECT_THROW(TimeUtils::GetDateTimeFromEpochTime(INT64_MAX), std::out_of_range);
    EXPECT_THROW(TimeUtils::GetDateStringFromEpochTime(INT64_MIN), std::out_of_range);

    EXPECT_EQ(TimeUtils::GetDateStringFromEpochTime(SUNDAY_MS), "27 December 2026");
    EXPECT_EQ(TimeUtils::GetDateStringFromEpochTime(0), "1 January 1970");
    EXPECT_EQ(TimeUtils::GetDateStringAsNumberFormatFromEpochTime(SUNDAY_MS), "27.12.26");
    // The day is written without a leading zero, while month and year take two digits: 4 May 2003
    // becomes 4.05.03.
    EXPECT_EQ(TimeUtils::GetDateStringAsNumberFormatFromEpochTime(TimeUtils::GetTimeMills(2003, 5, 4)), "4.05.03");
    // The provider receives months counted from 1, so December arrives as 12. Any other number
    // would show up as "?" in the result.
    TimeUtils::SetMonthNameProvider([](int m) { return m == 12 ? std::string("Dezember") : std::string("?"); });
    EXPECT_EQ(TimeUtils::GetDateStringFromEpochTime(SUNDAY_MS), "27 Dezember 2026");

    EXPECT_DOUBLE_EQ(TimeUtils::MillisecondsToSeconds(1500), 1.5);
    EXPECT_EQ(TimeUtils::MillisecondsToSeconds(0), 0.0);
}

TEST_F(TimeUtilsTest, DayOfTheWeekWithOffset) {
    SetNow(SUNDAY_MS);
    struct Case {
        int offset;
        DayOfWeek day;
    };
    // Offsets wrap round the week in both directions: from Sunday, 6 and -1 both give Saturday,
    // and 7 and -7 come back to Sunday.
    for (Case c : {Case{0, DayOfWeek::Sunday}, Case{1, DayOfWeek::Monday}, Case{6, DayOfWeek::Saturday},
                   Case{7, DayOfWeek::Sunday}, Case{-1, DayOfWeek::Saturday}, Case{-7, DayOfWeek::Sunday}})
        EXPECT_EQ(TimeUtils::GetDayOfTheWeek(c.offset), c.day) << c.offset;
    SetNow(SUNDAY_MS + 3 * TimeUtils::MS_IN_DAYS);  // Wednesday
    // With Sunday as 0, Wednesday is 3: 3 + 5 = 8 wraps to 1, Monday. The next line gives 3 - 4 =
    // -1, which must wrap to 6, Saturday, and not stay negative.
    EXPECT_EQ(TimeUtils::GetDayOfTheWeek(5), DayOfWeek::Monday);
    EXPECT_EQ(TimeUtils::GetDayOfTheWeek(-4), DayOfWeek::Saturday);
}

TEST_F(TimeUtilsTest, ConvertDateTimeRoundsHalfToEven) {
    // The 10 ms at the end make the millisecond count even, which the half-way cases below depend
    // on.
    const DateTime base = DateTime::FromParts(2020, 6, 1, 12, 0, 0, 10);
    const int64_t ms = TimeUtils::ConvertDateTimeToEpochTime(base);
    EXPECT_EQ(ms, 1591012800010);
    // A millisecond has 10000 ticks, so 4999 lies just under the half and 5001, further down, just
    // over it.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(base.AddTicks(4999)), ms);
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(base.AddTicks(5000)), ms);      // 10.5 -> 10
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(base.AddTicks(15000)), ms + 2);  // 11.5 -> 12
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(base.AddTicks(5001)), ms + 1);
    // A default DateTime is the epoch itself, so these two cases test the same rule below zero:
    // -0.5 goes to 0 and -1.5 to -2, the even neighbour each time.
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(DateTime().AddTicks(-5000)), 0);  // -0.5 -> 0
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(DateTime().AddTicks(-15000)), -2);
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(TimeUtils::GetDateTimeFromEpochTime(SUNDAY_MS)), SUNDAY_MS);
}

// ---------------------------------------------------------------- digests

TEST(DigestTest, HmacSha256KnownVectors) {
    struct Case {
        std::string key, data, base64;
    };
    for (const Case& c : {Case{"", "", "thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0="},
                          Case{"Jefe", "what do ya want for nothing?", "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
                          Case{std::string(20, '\x0b'), "Hi There", "sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c="},
                          // Non-ASCII counts as '?' per UTF-16 unit: "k\xC3\xA9" is "k?", the emoji is "??".
                          Case{"k\xC3\xA9", "\xF0\x9F\x98\x80x", "XmHxPGp10TVbjHSvkDli/GupRYAgvLzQYEeyWkriPYY="}}) {
        const std::string mac = Crypto::GetHMAC(c.key, c.data);
        EXPECT_EQ(mac, c.base64) << c.data;
        // SHA-256 gives 32 bytes, and base64 turns those into 44 characters including one "=" of
        // padding.
        EXPECT_EQ(mac.size(), 44u);
    }
}

TEST(DigestTest, Md5KnownVectorsUpperCase) {
    struct Case {
        std::string input, hex;
    };
    // The literal "a\xFF" "b" is in two pieces because a hex escape takes in all hex digits that
    // follow, and b is one of them.
    for (const Case& c : {Case{"", "D41D8CD98F00B204E9800998ECF8427E"}, Case{"abc", "900150983CD24FB0D6963F7D28E17F72"},
                          Case{"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
                          Case{"\xC3\xA9", "D1457B72C3FB323A2671125AEF3EAB5D"},          // one unit: "?"
                          Case{"\xF0\x9F\x98\x80", "EA03FCB8C47822BCE772CF6C07D0EBBB"},  // two units: "??"
                          Case{"a\xFF" "b", "0166D849F21A9D699D896EA2A79A375F"}}) {  // invalid byte: U+FFFD, "?"
        EXPECT_EQ(Encryption::CalculateMD5Hash(c.input), c.hex) << c.input;
    }
    // Two different accented letters give the same digest, because both are reduced to "?" before
    // hashing. The hash cannot tell such texts apart.
    EXPECT_EQ(Encryption::CalculateMD5Hash("\xC3\xA9"), Encryption::CalculateMD5Hash("\xC3\xB1"));
}

// ---------------------------------------------------------------- compression

TEST(CompressionTest, RoundTripsAnyText) {
    // A fixed seed gives the same 200000 letters on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string large;
    for (int i = 0; i < 200000; ++i) large.push_back(static_cast<char>('a' + rng() % 26));
    // Covers empty text, characters of two, three and four bytes, and control characters. The
    // leading NUL is built with a count, as a plain literal would end there.
    for (const std::string& text :
         {std::string(), std::string("hello"), std::string("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
          std::string("{\"k\":[1, 2.5, \"x\"]}\n\t"), std::string(1, '\0') + "after nul", large}) {
        const std::string packed = Compression::CompressStringGZip(text);
        // The base64 text must be one unbroken line.
        EXPECT_EQ(packed.find('\n'), std::string::npos);
        const auto back = Compression::DecompressStringGZip(packed);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, text);
    }
}

TEST(CompressionTest, WritesStandardGzipInBase64) {
    const std::string packed = Compression::CompressStringGZip("abc");
    const auto bytes = Platform::Crypto::Base64Decode(packed);
    ASSERT_TRUE(bytes.has_value());
    // A gzip header is at least 10 bytes long, and checking the size first keeps the two reads
    // below within bounds.
    ASSERT_GE(bytes->size(), 10u);
    EXPECT_EQ((*bytes)[0], 0x1F);
    EXPECT_EQ((*bytes)[1], 0x8B);
}

TEST(CompressionTest, BadInputFailsCleanly) {
    const std::string good = Compression::CompressStringGZip("some save data");
    // Still complete at this point, despite its name; the cut is made on the decoded bytes below.
    std::string truncated = Platform::Crypto::Base64Encode(Platform::Gzip::Compress(std::string_view("some save data")));
    auto raw = *Platform::Crypto::Base64Decode(truncated);
    // Gzip ends with 8 bytes of checksum and length, so taking off 6 leaves the data whole but the
    // trailer incomplete.
    raw.resize(raw.size() - 6);
    auto flipped = *Platform::Crypto::Base64Decode(good);
    flipped[flipped.size() / 2] ^= 0xFF;
    // The fifth byte from the end is the last byte of the checksum, which sits just before the
    // 4-byte length.
    flipped[flipped.size() - 5] ^= 0xFF;  // length/CRC trailer damaged
    // The failures come from different layers: nothing to decode, invalid base64, valid base64
    // that is not gzip, a cut stream and a damaged one. An empty string fails here, although
    // compressed empty text round-trips above.
    for (const std::string& bad : {std::string(""), std::string("not base64!"), std::string("abc"),
                                   Platform::Crypto::Base64Encode(std::string_view("plain, not gzip")),
                                   Platform::Crypto::Base64Encode(raw), Platform::Crypto::Base64Encode(flipped)}) {
        EXPECT_FALSE(Compression::DecompressStringGZip(bad).has_value()) << bad;
    }
}

TEST(CompressionTest, OutputIsBoundedAndTextSanitised) {
    // 65 MiB of zeros compresses to a few KiB; decoding stops at the bound.
    const std::string bomb(Platform::Gzip::MAX_DECOMPRESSED_BYTES + 1024 * 1024, 'A');
    // Text over the bound gives no result at all, not a shortened one.
    EXPECT_FALSE(Compression::DecompressStringGZip(Compression::CompressStringGZip(bomb)).has_value());
    // A byte-order mark is skipped; invalid UTF-8 reads as U+FFFD.
    const auto bom = Platform::Crypto::Base64Encode(Platform::Gzip::Compress(std::string_view("\xEF\xBB\xBFhi\xFF")));
    EXPECT_EQ(Compression::DecompressStringGZip(bom), std::optional<std::string>("hi\xEF\xBF\xBD"));
}

// ---------------------------------------------------------------- files

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and the fixture's address go into the name to keep runs and fixtures out of
        // each other's directories.
        m_dir = std::filesystem::temp_directory_path() /
                ("heist_file_utils_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    void WriteRaw(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the bytes exactly as given, with no line feed added. The temporary
        // stream closes at the end of the statement, so the file is complete before it is read.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::filesystem::path m_dir;
};

TEST_F(FileUtilsTest, WriteThenReadAddsOneLineFeed) {
    FileUtils::WriteTextFile(PathOf("a.json"), "caf\xC3\xA9");
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("a.json")), std::optional<std::string>("caf\xC3\xA9\n"));
    FileUtils::WriteTextFile(PathOf("a.json"), "short");  // replaces
    // The shorter text leaves nothing behind from the longer one before it.
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("a.json")), std::optional<std::string>("short\n"));
    // Missing directories are not created. Writing reports the failure by throwing, whereas
    // reading a missing file returns an empty optional.
    EXPECT_THROW(FileUtils::WriteTextFile(PathOf("missing_dir/x"), "t"), std::runtime_error);
}

TEST_F(FileUtilsTest, TxtFallbackAndMissingFiles) {
    WriteRaw("strings.txt", "from txt");
    // No file has the exact name yet, so ".txt" is tried. Once "strings" exists as well, the exact
    // name wins.
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("strings")), std::optional<std::string>("from txt"));
    WriteRaw("strings", "exact");
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("strings")), std::optional<std::string>("exact"));
    EXPECT_FALSE(FileUtils::ReadTextFile(PathOf("nothing")).has_value());
    EXPECT_FALSE(FileUtils::ReadTextFile(m_dir.string()).has_value());  // a directory is not a file
}

TEST_F(FileUtilsTest, ByteOrderMarksHonoured) {
    WriteRaw("u8", "\xEF\xBB\xBFok");
    // The length of 8 is needed because the literal contains zero bytes. In little-endian order AC
    // 20 is U+20AC, the euro sign.
    WriteRaw("le", std::string("\xFF\xFEo\0k\0\xAC\x20", 8));
    // D83D DE00 is a surrogate pair, and the two units must be joined into one character, U+1F600,
    // which takes four bytes in UTF-8.
    WriteRaw("be", std::string("\xFE\xFF\0o\xD8\x3D\xDE\x00", 8));
    // C3 announces a two-byte character but the file ends there, so the broken byte is read as
    // U+FFFD.
    WriteRaw("bad", "x\xC3");
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("u8")), std::optional<std::string>("ok"));
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("le")), std::optional<std::string>("ok\xE2\x82\xAC"));
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("be")), std::optional<std::string>("o\xF0\x9F\x98\x80"));
    EXPECT_EQ(FileUtils::ReadTextFile(PathOf("bad")), std::optional<std::string>("x\xEF\xBF\xBD"));
}
