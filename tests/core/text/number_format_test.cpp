// Whole numbers written with standard and custom numeric formats, the
// culture's separators from the device's language and region, and composite
// texts with a formatted number.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/culture_info.h"
#include "core/text/number_format.h"
#include "platform/device/device_info.h"

namespace {

using SVCore::Utils::NumberFormat;

// Shared by the invariant and the composite test. The 64-bit value lets rows reach both ends of
// int64_t.
struct Case {
    int64_t value;
    const char* format;
    const char* expected;
};

// The smallest int64_t has no positive counterpart in 64 bits, so its row checks that the digits
// stay right once the sign is split off.
TEST(NumberFormatTest, FormatsWithInvariantSeparators) {
    // A comma after the last digit place divides by 1000 and the result is rounded: 1234567 gives
    // 1234.567 and then 1,235, while 1499 gives 1.499 and then 1. When -400 rounds to 0, the minus
    // goes too. An empty negative section falls back to the first one with a minus, so -5 stays
    // -5. X writes -1 as its 64-bit two's complement, sixteen F digits.
    const std::vector<Case> cases = {
        // the money pattern
        {0, "#,##0", "0"},
        {999, "#,##0", "999"},
        {1000, "#,##0", "1,000"},
        {-1234567, "#,##0", "-1,234,567"},
        {std::numeric_limits<int64_t>::max(), "#,##0", "9,223,372,036,854,775,807"},
        {std::numeric_limits<int64_t>::min(), "#,##0", "-9,223,372,036,854,775,808"},
        {1234, "$#,##0", "$1,234"},
        // places: leading zeros, hash places, digits beyond the places
        {5, "000", "005"},
        {5, "#0#", "05"},
        {0, "#", ""},
        {0, "#.##", ""},
        {123456, "0", "123456"},
        {12, "0.00", "12.00"},
        {12, "#.##", "12"},
        {12, ".00", "12.00"},
        {5, "abc", "abc"},
        // scaling commas and percent
        {1234567, "#,##0,", "1,235"},
        {1500, "0,", "2"},
        {1499, "0,", "1"},
        {999500, "0,,", "1"},
        {-400, "0,", "0"},
        {7, "0%", "700%"},
        // literals
        {42, "'#'0\\%", "#42%"},
        {42, "\"x\"0", "x42"},
        {42, "0\\", "42\\"},
        {42, "0'unterminated", "42unterminated"},
        // sections
        {5, "0;(0)", "5"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);zero", "zero"},
        {-5, "0;;zero", "-5"},
        {-5, "0;(0);", "(5)"},
        // standard formats
        {1234567, "n0", "1,234,567"},
        {1234567, "N2", "1,234,567.00"},
        {-1234, "N", "-1,234.00"},
        {42, "D4", "0042"},
        {-42, "d4", "-0042"},
        {42, "F1", "42.0"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {-1, "X", "FFFFFFFFFFFFFFFF"},
        {42, "", "42"},
        {42, "G", "42"},
        {42, "C2", "42"},
    };
    // Default-constructed symbols are the comma and the point, so no row depends on the device's
    // culture.
    const NumberFormat::Symbols invariant;
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::Format(c.value, c.format, invariant), c.expected)
            << c.value << " with \"" << c.format << "\"";
}

TEST(NumberFormatTest, CultureSeparatorsFollowLanguageThenRegion) {
    struct CultureCase {
        const char* culture;
        const char* group;
        const char* decimal;
    };
    // A region can override its language: de groups with a point, de-CH with a right single
    // quotation mark. es-ES and es-MX differ in the same way.
    const std::vector<CultureCase> cases = {
        {"en", ",", "."},       {"en-GB", ",", "."},  {"de", ".", ","},          {"de-DE", ".", ","},
        {"de-CH", "\u2019", "."}, {"fr-FR", "\u202F", ","}, {"ru", "\u00A0", ","}, {"es-MX", ",", "."},
        {"es-ES", ".", ","},    {"ja", ",", "."},     {"sr-Latn-RS", ".", ","},  {"zh-CN", ",", "."},
    };
    for (const CultureCase& c : cases) {
        auto culture = SVCore::CultureInfo::GetCultureInfo(c.culture);
        // Ends the test before a culture that was not found is dereferenced.
        ASSERT_TRUE(culture) << c.culture;
        EXPECT_EQ(culture->NumberGroupSeparator(), c.group) << c.culture;
        EXPECT_EQ(culture->NumberDecimalSeparator(), c.decimal) << c.culture;
    }
}

TEST(NumberFormatTest, CurrentSymbolsComeFromTheDeviceCultureAndDefaultToComma) {
    struct DeviceCase {
        const char* language;
        const char* region;
        const char* expected;
    };
    const std::vector<DeviceCase> cases = {
        {"de", "DE", "1.234.567"},
        {"de", "", "1.234.567"},
        {"de", "CH", "1\u2019234\u2019567"},
        {"de", "ZZ", "1.234.567"},  // unknown region: the language's
        {"en", "US", "1,234,567"},
        {"xx", "YY", "1,234,567"},  // unknown culture
    };
    for (const DeviceCase& c : cases) {
        Platform::DeviceInfo::SetLanguage(c.language);
        Platform::DeviceInfo::SetRegion(c.region);
        // Read anew in each pass, after both device values are set, because the symbols follow the
        // current device culture.
        const NumberFormat::Symbols symbols = SVCore::CultureInfo::CurrentCulture().NumberSymbols();
        EXPECT_EQ(NumberFormat::Format(1234567, "#,##0", symbols), c.expected) << c.language << "-" << c.region;
        EXPECT_EQ(NumberFormat::Format(1234567, "n0", symbols), c.expected) << c.language << "-" << c.region;
    }
    // The device values are static and would carry over into later tests. EXPECT_EQ does not leave
    // the function on a failure, so this line is still reached.
    Platform::DeviceInfo::Reset();
}

TEST(NumberFormatTest, CompositeFillsIndexZeroAndLeavesTheRest) {
    const NumberFormat::Symbols invariant;
    // The single value is index 0, so {1} stays as text, and so does {0,4} with its alignment.
    // "{{0}} {0}" with 5 gives "{0} 5": the doubled braces only lose one brace each.
    const std::vector<Case> cases = {
        {12345, "{0:n0}", "12,345"},
        {12345, "x{0}y", "x12345y"},
        {12345, "{0:#,##0} coins", "12,345 coins"},
        {5, "{{0}} {0}", "{0} 5"},
        {5, "{1} {0,4} {", "{1} {0,4} {"},
        {5, "}", "}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberFormat::FormatComposite(c.format, c.value, invariant), c.expected) << c.format;
}

}  // namespace
