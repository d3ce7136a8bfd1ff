// The compact JSON form of saved lists and dictionaries.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/save_data/plain_object_json.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using SVCore::SaveData::PlainObjectJson;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonUnsupported;
using SVCore::Utils::JsonValue;

TEST(SaveDataPlainJsonTest, WritesCompactText) {
    struct Case {
        JsonValue value;
        const char* text;
    } cases[] = {
        {JsonTable{{"savedList", JsonList{"a", "b"}}}, R"({"savedList":["a","b"]})"},
        {JsonTable{{"key", JsonList{1, 2}}, {"value", JsonList{true, nullptr}}}, R"({"key":[1,2],"value":[true,null]})"},
        {JsonList{int64_t{-9000000000}, 1.5f, 0.1, 2.0f}, "[-9000000000,1.5,0.1,2]"},
        {JsonValue("q\"\\\n\x01/caf\xC3\xA9"), R"("q\"\\\n\u0001/caf)" "\xC3\xA9\""},
        {JsonTable{}, "{}"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlainObjectJson::Write(c.value), c.text);

    // One value that cannot be written, here an unsupported type or a NaN, makes the whole list
    // fail with nullopt instead of leaving a gap in the text.
    EXPECT_EQ(PlainObjectJson::Write(JsonList{JsonUnsupported{"T"}}), std::nullopt);
    EXPECT_EQ(PlainObjectJson::Write(JsonList{std::numeric_limits<float>::quiet_NaN()}), std::nullopt);
}

TEST(SaveDataPlainJsonTest, ReadsWhatItWritesAndStandardJson) {
    const JsonValue tree = JsonTable{{"savedList", JsonList{"x\xF0\x9F\x98\x80", 7, int64_t{1} << 40, -0.25, true}}};
    auto text = PlainObjectJson::Write(tree);
    ASSERT_TRUE(text);
    EXPECT_EQ(PlainObjectJson::Read(*text), tree);

    auto escaped = PlainObjectJson::Read(R"( { "a" : "\ud83d\ude00\u00e9\/" , "b" : [ 1e3 , -0 ] } )");
    ASSERT_TRUE(escaped && escaped->IsTable());
    EXPECT_EQ(MemberOf(escaped->AsTable(), "a").AsString(), "\xF0\x9F\x98\x80\xC3\xA9/");
    EXPECT_EQ(MemberOf(escaped->AsTable(), "b"), (JsonValue(JsonList{1000.0, 0})));
}

// A whole double outside the signed 64-bit range needs ".0" or an exponent in its text, because
// the reader refuses bare digits that do not fit an integer. -2^63 still fits and stays bare,
// while 2^63 does not.
TEST(SaveDataPlainJsonTest, WholeNumbersBeyondTheIntegerRangeReadBack) {
    struct Case {
        JsonValue value;
        const char* text;
    } cases[] = {
        {9223372036854775808.0, "9223372036854775808.0"},  // 2^63
        {-9223372036854775808.0, "-9223372036854775808"},  // -2^63 is still an integer
        {-18446744073709551616.0, "-18446744073709551616.0"},
        {1e20, "1e+20"},
        {123456789012345678901.0, "123456789012345683968.0"},
        {1e22, "1e+22"},
        {4611686018427387904.0, "4611686018427387904"},  // 2^62 reads as the same integer
        {-0.0, "-0.0"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {9223372036854775808.0f, "9.223372e+18"},
    };
    for (const auto& c : cases) {
        auto text = PlainObjectJson::Write(JsonList{c.value});
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, std::string("[") + c.text + "]");
        auto back = PlainObjectJson::Read(*text);
        ASSERT_TRUE(back) << *text;
        const double read = *back->AsList().at(0).ToDouble();
        // A float is written with just enough digits for a float, so the double that is read must
        // be narrowed before it can equal the original.
        if (c.value.IsFloat())
            EXPECT_EQ(static_cast<float>(read), c.value.AsFloat()) << *text;
        else
            EXPECT_EQ(read, c.value.AsDouble()) << *text;
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign.
        EXPECT_EQ(std::signbit(read), std::signbit(*c.value.ToDouble())) << *text;
    }
}

TEST(SaveDataPlainJsonTest, RejectsMalformedText) {
    // Among these are lone halves of a surrogate pair, a bare tab inside a string, text after a
    // complete value, and an integer too large for 64 bits.
    const char* texts[] = {
        "", "   ", "{", R"({"a":1,})", "[1,]", "[,1]", R"({"a" 1})", R"({a:1})", R"("open)", R"("\q")",
        R"("\ud83d")", R"("\ude00")", R"("\u12g4")", "01x", "1.", "-", "+1", "1e", "tru", "[1] 2",
        "99999999999999999999", "\"tab\there\"",
    };
    for (const char* text : texts) EXPECT_EQ(PlainObjectJson::Read(text), std::nullopt) << text;

    // The brackets balance, so this is well-formed JSON; it is refused for its depth of 1000
    // alone.
    std::string deep(1000, '[');
    EXPECT_EQ(PlainObjectJson::Read(deep + std::string(1000, ']')), std::nullopt);
}

}  // namespace
