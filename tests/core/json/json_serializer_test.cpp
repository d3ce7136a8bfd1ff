/*
 * Pins down what the JSON reader accepts and what the writer produces, first with tables of exact
 * cases and then with random input. Encode and the nesting builders supply text and trees, the
 * parameterised suites run one check over many rows, and slower reference functions recompute the
 * writer's output independently. Many tests send a value through the writer and back through the
 * reader, so a change on one side usually has to be matched on the other. The random tests use
 * fixed seeds, so a failure repeats on the next run.
 */
#include "core/json/json_serializer.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "backend/model/json.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonSerializer;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonUnsupported;
using SVCore::Utils::JsonValue;
using Kind = JsonValue::Kind;

namespace {

// A refused value is recorded as a failure but does not stop the test: the placeholder text then
// makes the caller's comparison fail readably, where value() on an empty optional would throw.
std::string Encode(const JsonValue& v, bool pretty = false) {
    auto text = JsonSerializer::JsonEncode(v, pretty);
    EXPECT_TRUE(text.has_value());
    return text.value_or("<none>");
}

// The innermost pair is an empty list that counts as a level, so Nested(3) is [[[]]].
std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

// `depth` objects, each the only member of the one around it.
std::string NestedObjects(int depth) {
    // The loop opens depth - 1 wrappers and the empty object is the last level, so a depth of 3
    // gives {"a":{"a":{}}}. The depth must be at least 1, because depth - 1 is cast to an unsigned
    // size for the closing braces.
    std::string text;
    for (int i = 1; i < depth; ++i) text += "{\"a\":";
    text += "{}";
    return text + std::string(static_cast<std::size_t>(depth - 1), '}');
}

}  // namespace

// ---------------------------------------------------------------- numbers in

struct NumberCase {
    // One row of the reading table: the text, the kind it must get, and the success flag. A
    // failing row still names a kind, because a number that fails on its own yields a typed zero
    // and not None.
    const char* text;
    Kind kind;
    double value;  // compared after widening
    bool ok;
};

class CoreNumberRead : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CoreNumberRead, KindValueAndFlag) {
    const auto& c = GetParam();
    auto r = JsonSerializer::TryJsonDecode(c.text);
    EXPECT_EQ(r.success, c.ok) << c.text;
    ASSERT_EQ(r.value.GetKind(), c.kind) << c.text;
    EXPECT_EQ(*r.value.ToDouble(), c.value) << c.text;
}

// The rows show that the kind follows from the text as well as the value. A dot makes a Float, so
// 1.0e3 reads as 1000 while 1e3 fails as an Int. Without a dot, up to 11 characters can be an Int
// and longer text is a Long: 00000000001 is the Int 1, and one more leading zero makes it the Long
// 1. Short text outside the Int range is also a Long, and so is -2147483648, although 32 bits
// could hold it.
INSTANTIATE_TEST_SUITE_P(
    Table, CoreNumberRead,
    ::testing::Values(NumberCase{"123456789", Kind::Int, 123456789, true},
                      NumberCase{"-12345678", Kind::Int, -12345678, true},
                      NumberCase{"2147483647", Kind::Int, 2147483647, true},
                      NumberCase{"2147483648", Kind::Long, 2147483648.0, true},
                      NumberCase{"-2147483647", Kind::Int, -2147483647, true},
                      NumberCase{"-2147483648", Kind::Long, -2147483648.0, true},
                      NumberCase{"00000000001", Kind::Int, 1, true},
                      NumberCase{"000000000001", Kind::Long, 1, true},
                      NumberCase{"1700000000123", Kind::Long, 1700000000123.0, true},
                      NumberCase{"9223372036854775807", Kind::Long, 9223372036854775807.0, true},
                      // Either side of the 18 digits read in one pass.
                      NumberCase{"-0", Kind::Int, 0, true},
                      NumberCase{"999999999999999999", Kind::Long, 999999999999999999.0, true},
                      NumberCase{"-999999999999999999", Kind::Long, -999999999999999999.0, true},
                      NumberCase{"1000000000000000000", Kind::Long, 1000000000000000000.0, true},
                      NumberCase{"-9223372036854775808", Kind::Long, -9223372036854775808.0, true},
                      NumberCase{"1.5", Kind::Float, 1.5, true},
                      NumberCase{"-0.25", Kind::Float, -0.25, true},
                      NumberCase{"1.0e3", Kind::Float, 1000, true},
                      NumberCase{"1.5E+3", Kind::Float, 1500, true},
                      NumberCase{"2.5e-1", Kind::Float, 0.25, true},
                      NumberCase{"5.", Kind::Float, 5, true},
                      NumberCase{"-.5", Kind::Float, -0.5, true},
                      NumberCase{"1.5-", Kind::Float, -1.5, true},  // trailing sign is a number style too
                      NumberCase{"1.0e-60", Kind::Float, 0, true},  // below float range: zero
                      // Failures answer 0 of the rule's type with the flag cleared.
                      NumberCase{"1e3", Kind::Int, 0, false},
                      NumberCase{"1E3", Kind::Int, 0, false},
                      NumberCase{"1E+20", Kind::Int, 0, false},
                      NumberCase{"-", Kind::Int, 0, false},
                      NumberCase{"-+5", Kind::Int, 0, false},
                      NumberCase{"1-2", Kind::Int, 0, false},
                      NumberCase{"9223372036854775808", Kind::Long, 0, false},
                      NumberCase{"1.2.3", Kind::Float, 0, false},
                      NumberCase{"1.0e", Kind::Float, 0, false},
                      NumberCase{"-1.5-", Kind::Float, 0, false},
                      NumberCase{"1.0e60", Kind::Float, 0, false}));

// The comma and the closing bracket end a number without being consumed as part of it, so the list
// goes on correctly after each one.
TEST(JsonSerializerNumbers, NumberRunEndsAtOtherCharacters) {
    auto v = JsonSerializer::JsonDecode("[12,34] ");
    ASSERT_TRUE(v.IsList());
    EXPECT_EQ(v.AsList(), (JsonList{int32_t{12}, int32_t{34}}));
    // A failing number fails its container: none, not a partial list.
    auto r = JsonSerializer::TryJsonDecode("[1, 1e3]");
    // On its own 1e3 would give a zero with the flag cleared; inside a list the same failure
    // discards the element 1 that was already read.
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.value.IsNone());
}

// ---------------------------------------------------------------- numbers out

struct NumberOut {
    // The value goes in with its C++ type, since int32_t, int64_t, float and double each have
    // rows, and the text must match character for character.
    JsonValue value;
    const char* text;
};

class NumberWrite : public ::testing::TestWithParam<NumberOut> {};

TEST_P(NumberWrite, ExactText) { EXPECT_EQ(Encode(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Table, NumberWrite,
    ::testing::Values(NumberOut{int32_t{5}, "5"}, NumberOut{int32_t{-2147483647 - 1}, "-2147483648"},
                      NumberOut{int64_t{1700000000123}, "1700000000123"},
                      NumberOut{int64_t{999999999999999}, "999999999999999"},
                      NumberOut{int64_t{1000000000000000}, "1.0E+15"},
                      NumberOut{int64_t{1234567890123456789}, "1.23456789012346E+18"},
                      NumberOut{int64_t{-9223372036854775807 - 1}, "-9.22337203685478E+18"},
                      NumberOut{0.1f, "0.100000001490116"}, NumberOut{2.0f, "2"}, NumberOut{0.5f, "0.5"},
                      NumberOut{-1.25f, "-1.25"}, NumberOut{1.0f / 3.0f, "0.333333343267441"},
                      NumberOut{3.4028235e38f, "3.40282346638529E+38"}, NumberOut{0.1, "0.1"},
                      NumberOut{2.0, "2"}, NumberOut{0.0, "0"}, NumberOut{-0.0, "0"}, NumberOut{0.0001, "0.0001"},
                      NumberOut{0.00001, "1.0E-05"}, NumberOut{0.000123456, "0.000123456"},
                      NumberOut{1.5e-7, "1.5E-07"}, NumberOut{123456789012345.0, "123456789012345"},
                      NumberOut{1234567890123456.0, "1.23456789012346E+15"}, NumberOut{1e15, "1.0E+15"},
                      NumberOut{1.5e300, "1.5E+300"}, NumberOut{1e-300, "1.0E-300"},
                      NumberOut{999999999999999.9, "1.0E+15"}, NumberOut{12345.678, "12345.678"},
                      NumberOut{0.30000000000000004, "0.3"}, NumberOut{-123.456, "-123.456"},
                      NumberOut{std::numeric_limits<double>::quiet_NaN(), "null"},
                      NumberOut{std::numeric_limits<double>::infinity(), "null"},
                      NumberOut{-std::numeric_limits<float>::infinity(), "null"}));

// Both long values have fewer than 16 digits, so they are written in plain form and lose nothing.
// On the way back 3000000000 becomes a Long because it exceeds the Int range, and 1700000000123
// because it is also longer than 11 characters.
TEST(JsonSerializerNumbers, WidthSurvivesRoundTrip) {
    JsonTable t{{"i", int32_t{7}}, {"l", int64_t{1700000000123}}, {"f", 1.5f}, {"big", int64_t{3000000000}}};
    auto back = JsonSerializer::JsonDecode(Encode(JsonValue(t)));
    ASSERT_TRUE(back.IsTable());
    EXPECT_TRUE(MemberOf(back.AsTable(), "i").IsInt());
    EXPECT_EQ(MemberOf(back.AsTable(), "l").AsLong(), 1700000000123);
    EXPECT_EQ(MemberOf(back.AsTable(), "f").AsFloat(), 1.5f);
    EXPECT_EQ(MemberOf(back.AsTable(), "big").AsLong(), 3000000000);
    // A not-finite number is written as null, so the text still reads back.
    JsonList l{std::nan(""), 1.0};
    auto r = JsonSerializer::TryJsonDecode(Encode(JsonValue(l)));
    EXPECT_TRUE(r.success);
    // The null keeps its place in the list, so the elements after it do not shift.
    EXPECT_TRUE(r.value.AsList()[0].IsNone());
}

// Numbers written in the exponent form read back with both readers (as
// floats, by the 15-digit rule), so a table holding one is not lost on reload.
TEST(JsonSerializerNumbers, ExponentFormsReadBack) {
    // Each value lies outside the plain range, so its text has an E and a dot. The first,
    // 10000000000000001, has 17 digits and loses its last 1 when cut to 15.
    for (const JsonValue& v : {JsonValue(int64_t{10000000000000001}), JsonValue(int64_t{-1000000000000000}),
                               JsonValue(1e16f), JsonValue(1e20), JsonValue(0.00001), JsonValue(1.5e-7)}) {
        const std::string text = Encode(JsonValue(JsonTable{{"v", v}}));
        SCOPED_TRACE(text);
        // The text goes through both readers, because a form that only one of them accepted would
        // lose the table in the other.
        for (const auto& r : {JsonSerializer::TryJsonDecode(text), JSON::TryJsonDecode(text)}) {
            ASSERT_TRUE(r.success);
            const auto read = MemberOf(r.value.AsTable(), "v").ToDouble();
            ASSERT_TRUE(read.has_value());
            // The tolerance is relative, as the values run from 1.5e-7 to 1e20. One part in a
            // million leaves room for the 15-digit text and for the rounding to a float, which is
            // good to about 6e-8.
            EXPECT_NEAR(*read, *v.ToDouble(), std::abs(*v.ToDouble()) * 1e-6);
        }
    }
}

// ---------------------------------------------------------------- strings

struct StringCase {
    // The expected text is a std::string, not a C string, because one row decodes to a single zero
    // byte that would otherwise end it.
    const char* json;
    std::string text;
};

class StringRead : public ::testing::TestWithParam<StringCase> {};

// Success and kind are asserted first, so AsString is reached only when there is a string to
// compare.
TEST_P(StringRead, Decodes) {
    auto r = JsonSerializer::TryJsonDecode(GetParam().json);
    ASSERT_TRUE(r.success) << GetParam().json;
    ASSERT_TRUE(r.value.IsString());
    EXPECT_EQ(r.value.AsString(), GetParam().text);
}

// An unknown escape disappears together with its letter, so a\qb reads as ab. A surrogate pair
// joins into one four-byte character. Among the broken sequences, E2 82 is a valid start cut short
// and gives one replacement, while ED A0 80 encodes a surrogate and C0 AF is overlong, so each of
// their bytes is replaced separately. In C3 followed by a parenthesis, the parenthesis survives.
INSTANTIATE_TEST_SUITE_P(
    Table, StringRead,
    ::testing::Values(StringCase{R"("plain")", "plain"}, StringCase{R"(  "x")", "x"},
                      StringCase{R"("a\"b\\c\/d")", "a\"b\\c/d"}, StringCase{R"("\b\f\n\r\t")", "\b\f\n\r\t"},
                      StringCase{R"("\u00e9")", "\xC3\xA9"}, StringCase{R"("\u00E9t\u00e9")", "\xC3\xA9t\xC3\xA9"},
                      StringCase{R"("\u20ac")", "\xE2\x82\xAC"}, StringCase{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                      StringCase{R"("\u0000")", std::string(1, '\0')}, StringCase{R"("a\qb")", "ab"},
                      StringCase{"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                      // Invalid UTF-8 in the input reads as U+FFFD, one per broken sequence.
                      StringCase{"\"a\xFF" "b\"", "a\xEF\xBF\xBD" "b"},
                      StringCase{"\"\xC3(\"", "\xEF\xBF\xBD("},
                      StringCase{"\"\xE2\x82\"", "\xEF\xBF\xBD"},
                      StringCase{"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      StringCase{"\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD"}));

TEST(JsonSerializerStrings, MalformedStringsFailCleanly) {
    for (const char* bad : {R"("open)", R"("ends in escape\)", R"("\u12")", R"("\u12zz")", R"("\ud83d")",
                            R"("\ud83dx")", R"("\ud83d\u0041")", R"("\ude00")", R"("\ud83d\ude0")"}) {
        auto r = JsonSerializer::TryJsonDecode(bad);
        EXPECT_FALSE(r.success) << bad;
        EXPECT_TRUE(r.value.IsNone()) << bad;
    }
}

// The reader and writer scan strings a word at a time, and the last partial
// word of the text overlaps bytes already passed. What a string reads as, and
// how it is written, must not depend on where the text ends.
struct TextEndCase {
    // The text is stored without surrounding blanks; the test adds those itself, and the expected
    // value must stay the same for all of them.
    const char* json;
    JsonValue value;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextEndCase. Without it a failing parameter would be shown as raw object bytes.
void PrintTo(const TextEndCase& c, std::ostream* os) { *os << c.json; }

class StringNearTextEnd : public ::testing::TestWithParam<TextEndCase> {};

TEST_P(StringNearTextEnd, ReadsTheSameWhateverTheBlanksAround) {
    const auto& c = GetParam();
    // Zero to eight blanks on each side give 81 texts per row. The leading ones move the string
    // through each alignment of an eight-byte word, and the trailing ones change how much text is
    // left after it.
    for (int before = 0; before <= 8; ++before) {
        for (int after = 0; after <= 8; ++after) {
            const std::string text = std::string(static_cast<std::size_t>(before), ' ') + c.json +
                                     std::string(static_cast<std::size_t>(after), ' ');
            auto r = JsonSerializer::TryJsonDecode(text);
            EXPECT_TRUE(r.success) << "[" << text << "]";
            EXPECT_EQ(r.value, c.value) << "[" << text << "]";
        }
    }
}

// Many rows put a near neighbour right after a quote or backslash: # is 0x23 beside the quote's
// 0x22, and ] is 0x5D beside the backslash's 0x5C. In the usual subtract-and-mask search for a
// matching byte, a true match borrows from the next byte and can make one that differs by 1 look
// like a match too. These rows catch a scan that trusts such a false hit.
INSTANTIATE_TEST_SUITE_P(
    Table, StringNearTextEnd,
    ::testing::Values(TextEndCase{R"({"c":"#f00"})", JsonTable{{"c", "#f00"}}},
                      TextEndCase{R"({"id":"#12"})", JsonTable{{"id", "#12"}}},
                      TextEndCase{R"(["ab","#1"])", JsonList{"ab", "#1"}},
                      TextEndCase{R"({"p":"\\]"})", JsonTable{{"p", "\\]"}}},
                      TextEndCase{R"({"p":"C:\\]"})", JsonTable{{"p", "C:\\]"}}},
                      TextEndCase{R"("\"#")", "\"#"}, TextEndCase{R"("a\\n")", "a\\n"},
                      TextEndCase{"\"\xC3\xA9#\"", "\xC3\xA9#"}, TextEndCase{R"(["", "!"])", JsonList{"", "!"}},
                      TextEndCase{R"({"k":"\\"})", JsonTable{{"k", "\\"}}}));

namespace {

// Byte-at-a-time form of the writer's string rule, for comparison.
std::string ReferenceString(const std::string& text) {
    static const char* HEX = "0123456789abcdef";
    std::string out = "\"";
    auto unit = [&](uint32_t u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(u >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                // 0x7F falls outside the plain range and is escaped like a control character. C3
                // is the only UTF-8 lead byte handled, which covers the one multi-byte sample: for
                // C3 A9 the low six bits of A9 are 0x29, and 0xC0 | 0x29 gives 0xE9. That branch
                // also steps over the second byte so that it is not written again.
                if (c >= 0x20 && c <= 0x7E) out += static_cast<char>(c);
                else if (c == 0xC3 && i + 1 < text.size()) unit(0xC0 | (static_cast<unsigned char>(text[++i]) & 0x3F));
                else unit(c);
        }
    }
    return out + "\"";
}

}  // namespace

TEST(JsonSerializerStrings, WriterEscapesTheSameAtEveryPositionAndLength) {
    // One special character at each position of plain texts of 1..24 bytes.
    for (const std::string special : {"\"", "\\", "\n", "\x7F", "\x01", "\xC3\xA9"}) {
        // Lengths up to 24 span three eight-byte words, with whole words and shorter tails in
        // between. The filler is # because it sits one code above the quote.
        for (std::size_t length = 1; length <= 24; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, '#');
                // One filler byte is replaced, so the two-byte sample makes the text one byte
                // longer than `length`.
                text.replace(at, 1, special);
                std::string written;
                SVCore::Utils::JsonCodec::AppendString(text, written);
                ASSERT_EQ(written, ReferenceString(text)) << "length " << length << " at " << at;
                // Reading the text back also checks the reader at the same position; the reference
                // comparison alone covers only the writer.
                ASSERT_EQ(JsonSerializer::JsonDecode(written), JsonValue(text));
            }
        }
    }
}

TEST(JsonSerializerStrings, WriterEscapesToPureAscii) {
    EXPECT_EQ(Encode(JsonValue("a\"b\\c/d")), R"("a\"b\\c/d")");
    EXPECT_EQ(Encode(JsonValue("\b\t\n\f\r")), R"("\b\t\n\f\r")");
    EXPECT_EQ(Encode(JsonValue(std::string("\x01\x0B\x1F\x7F", 4))), R"("\u0001\u000b\u001f\u007f")");
    EXPECT_EQ(Encode(JsonValue("\xC3\xA9")), R"("\u00e9")");
    EXPECT_EQ(Encode(JsonValue("\xE2\x82\xAC")), R"("\u20ac")");
    EXPECT_EQ(Encode(JsonValue("\xF0\x9F\x98\x80")), R"("\ud83d\ude00")");
    EXPECT_EQ(Encode(JsonValue("x\xFFy")), R"("x\ufffdy")");
    EXPECT_EQ(Encode(JsonValue(std::string(1, '\0'))), R"("\u0000")");
}

TEST(JsonSerializerStrings, EscapesRoundTrip) {
    const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\" \\ \n end";
    auto encoded = Encode(JsonValue(text));
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // the comparison.
    for (char c : encoded) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_EQ(JsonSerializer::JsonDecode(encoded).AsString(), text);
}

// ---------------------------------------------------------------- structure

TEST(JsonSerializerStructure, LenientCommasAndDuplicates) {
    // Empty entries between, before or after commas are skipped. They add no member or null
    // element, so the table has two members and the list below has one.
    auto v = JsonSerializer::JsonDecode(R"({"a":1,,"b":2,})");
    ASSERT_TRUE(v.IsTable());
    EXPECT_EQ(v.AsTable().Size(), 2u);
    EXPECT_EQ(MemberOf(v.AsTable(), "b").AsInt(), 2);

    auto l = JsonSerializer::JsonDecode("[,1]");
    ASSERT_TRUE(l.IsList());
    EXPECT_EQ(l.AsList(), JsonList{int32_t{1}});

    // The later value wins even when its kind differs, but the member stays where the key first
    // appeared.
    auto d = JsonSerializer::JsonDecode(R"({"k":1,"x":true,"k":"later"})");
    ASSERT_EQ(d.AsTable().Size(), 2u);
    EXPECT_EQ(d.AsTable().begin()->first, "k");  // replaced in place
    EXPECT_EQ(MemberOf(d.AsTable(), "k").AsString(), "later");
}

TEST(JsonSerializerStructure, LargeTablesKeepOrderAndReplaceDuplicates) {
    // Past the table's index threshold: order, replacement, lookup, erase and copies.
    std::string text = "{";
    // Each entry ends in a comma, so the two duplicates appended next continue the same object.
    // Both name existing keys, which keeps the size at 100.
    for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += "\"k7\":\"seven\", \"k99\":true}";
    auto v = JsonSerializer::JsonDecode(text);
    ASSERT_TRUE(v.IsTable());
    JsonTable& t = v.AsTable();
    ASSERT_EQ(t.Size(), 100u);
    EXPECT_EQ((t.begin() + 7)->first, "k7");
    EXPECT_EQ(MemberOf(t, "k7").AsString(), "seven");
    EXPECT_TRUE(MemberOf(t, "k99").AsBool());
    EXPECT_EQ(MemberOf(t, "k50").AsInt(), 50);
    EXPECT_EQ(t.Find("k100"), nullptr);
    // The copy is taken before the erase and must stay independent of it: it still finds k0 after
    // the original has lost it.
    JsonTable copy = t;
    EXPECT_TRUE(t.Erase("k0"));
    // Erasing the first member moves the others down one position, so a lookup that still used the
    // old positions would land on the wrong member here.
    EXPECT_EQ(MemberOf(t, "k1").AsInt(), 1);
    EXPECT_EQ(t.Find("k0"), nullptr);
    EXPECT_EQ(MemberOf(copy, "k0").AsInt(), 0);
    EXPECT_EQ(MemberOf(copy, "k98").AsInt(), 98);
    EXPECT_EQ(JsonSerializer::JsonDecode(*JsonSerializer::JsonEncode(JsonValue(copy))), JsonValue(copy));
}

// Reading stops after the first complete value, so what follows the list is ignored, even an
// opening brace. Space, tab, carriage return and line feed count as blanks.
TEST(JsonSerializerStructure, KeywordsBlanksAndTrailingText) {
    auto v = JsonSerializer::JsonDecode(" \t\r\n[true,false,null, \"s\" ] trailing garbage {");
    ASSERT_TRUE(v.IsList());
    EXPECT_EQ(v.AsList(), (JsonList{true, false, JsonValue(), "s"}));
    EXPECT_TRUE(JsonSerializer::TryJsonDecode("{}").success);
    EXPECT_TRUE(JsonSerializer::JsonDecode("{}").IsTable());
    EXPECT_TRUE(JsonSerializer::JsonDecode("[]").AsList().empty());
}

// Vertical tab and form feed are not blanks here, and keys must be quoted strings. A leading plus
// does not start a number, so +42 gives None, unlike a lone minus, which gives a failed zero.
TEST(JsonSerializerStructure, MalformedInputFailsWithNone) {
    for (const char* bad : {"", "   ", "{", "[1, 2", R"({"a" 1})", R"({"a":})", R"({"a":1)", R"({a:1})",
                            R"({1:2})", R"({[":1})", "[1 }", "}", ":", "tru", "nul", "undefined", R"([1, "x)",
                            "\x0B[1]", "[\f1]", "+42"}) {
        auto r = JsonSerializer::TryJsonDecode(bad);
        EXPECT_FALSE(r.success) << bad;
        EXPECT_TRUE(r.value.IsNone()) << bad;
    }
}

// The limit is 512 levels, and the test takes both sides of it.
TEST(JsonSerializerStructure, NestingDepthIsCapped) {
    auto ok = JsonSerializer::TryJsonDecode(Nested(512));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(JsonSerializer::JsonEncode(ok.value), Nested(512));  // what reads also writes
    auto deep = JsonSerializer::TryJsonDecode(Nested(513));
    EXPECT_FALSE(deep.success);
    EXPECT_TRUE(deep.value.IsNone());
    // Far deeper input must not exhaust the stack.
    std::string hostile(200000, '[');
    EXPECT_FALSE(JsonSerializer::TryJsonDecode(hostile).success);
    std::string objects;
    // Objects are tried as well as arrays, since a depth check on one path would not protect the
    // other.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(JsonSerializer::TryJsonDecode(objects).success);

    // The writer refuses a tree built deeper than the reader would accept.
    JsonValue v = JsonList{};
    // The starting list is one level and each pass adds another, so the tree ends 601 levels deep.
    // It has to be built in code because the reader would refuse its text.
    for (int i = 0; i < 600; ++i) v = JsonValue(JsonList{std::move(v)});
    EXPECT_FALSE(JsonSerializer::JsonEncode(v).has_value());
}

TEST(JsonSerializerStructure, NestingDepthIsCappedForObjects) {
    auto ok = JsonSerializer::TryJsonDecode(NestedObjects(512));
    ASSERT_TRUE(ok.success);
    EXPECT_EQ(JsonSerializer::JsonEncode(ok.value), NestedObjects(512));
    EXPECT_TRUE(JsonSerializer::JsonEncode(ok.value, true).has_value());
    auto deep = JsonSerializer::TryJsonDecode(NestedObjects(513));
    EXPECT_FALSE(deep.success);
    EXPECT_TRUE(deep.value.IsNone());
    // Objects and arrays count alike.
    const std::string mixed = std::string(256, '[') + NestedObjects(256) + std::string(256, ']');
    // 256 arrays around 256 objects make exactly 512 levels. One more bracket makes 513, which
    // fails only if both kinds share a single count.
    EXPECT_TRUE(JsonSerializer::TryJsonDecode(mixed).success);
    EXPECT_FALSE(JsonSerializer::TryJsonDecode("[" + mixed + "]").success);

    // The writer refuses an object tree deeper than the reader would accept, in both forms.
    JsonValue tree = JsonTable{};
    // The empty table is the first level and the loop adds 511, which puts the tree exactly at the
    // limit. The next wrap takes it one over.
    for (int i = 1; i < 512; ++i) tree = JsonValue(JsonTable{{"a", std::move(tree)}});
    EXPECT_TRUE(JsonSerializer::JsonEncode(tree).has_value());
    tree = JsonValue(JsonTable{{"a", std::move(tree)}});
    EXPECT_FALSE(JsonSerializer::JsonEncode(tree).has_value());
    EXPECT_FALSE(JsonSerializer::JsonEncode(tree, true).has_value());
}

// The byte overload treats its input as ASCII, so each byte of 0x80 or above turns into a question
// mark. The two bytes of the accented letter therefore give two marks, where the string overload
// would decode one character.
TEST(JsonSerializerStructure, BytesReadAsAscii) {
    const std::string s = "{\"k\":\"\xC3\xA9\"}";
    std::vector<uint8_t> bytes(s.begin(), s.end());
    auto v = JsonSerializer::JsonDecode(bytes);
    ASSERT_TRUE(v.IsTable());
    EXPECT_EQ(MemberOf(v.AsTable(), "k").AsString(), "??");
}

// ---------------------------------------------------------------- writing

TEST(JsonSerializerWrite, CompactForm) {
    // The compact form puts a space after each comma but none after a colon, and members come out
    // in insertion order. The table holds both containers and most scalar kinds, so the separators
    // are checked around each.
    JsonTable t{{"i", int32_t{5}}, {"f", 0.5f}, {"b", true}, {"n", JsonValue()},
                {"l", JsonList{int32_t{1}, int32_t{2}}}, {"s", "x"}, {"t", JsonTable{{"in", false}}}};
    EXPECT_EQ(Encode(JsonValue(t)),
              R"({"i":5, "f":0.5, "b":true, "n":null, "l":[1, 2], "s":"x", "t":{"in":false}})");
    EXPECT_EQ(Encode(JsonValue(JsonTable{})), "{}");
    EXPECT_EQ(Encode(JsonValue(JsonList{})), "[]");
    EXPECT_EQ(Encode(JsonValue()), "null");
}

TEST(JsonSerializerWrite, PrettyForm) {
    // Indentation is three spaces per table level, and only tables reached through other tables
    // are spread out. Everything inside a list is compact, including the table holding z.
    JsonTable inner{{"x", int32_t{1}}, {"y", JsonList{JsonTable{{"z", int32_t{2}}}, int32_t{3}}}};
    JsonTable t{{"a", int32_t{1}}, {"b", "x"}, {"c", inner}};
    EXPECT_EQ(Encode(JsonValue(t), true),
              "{\n"
              "   \"a\": 1,\n"
              "   \"b\": \"x\",\n"
              "   \"c\": {\n"
              "      \"x\": 1,\n"
              "      \"y\": [{\"z\":2}, 3]\n"
              "   }\n"
              "}");
    // With no members, the line breaks after the opening brace and before the closing one are both
    // still written, which leaves an empty line.
    EXPECT_EQ(Encode(JsonValue(JsonTable{}), true), "{\n\n}");
    // A list at the top stays compact.
    EXPECT_EQ(Encode(JsonValue(JsonList{JsonTable{{"a", int32_t{1}}, {"b", int32_t{2}}}}), true),
              R"([{"a":1, "b":2}])");
    // The pretty text reads back to the same tree.
    EXPECT_EQ(JsonSerializer::JsonDecode(Encode(JsonValue(t), true)), JsonValue(t));
}

// One unsupported value makes the whole encoding fail, however deep it sits. Here it is inside a
// table in a list in a table, and the valid member before it does not lead to partial text.
TEST(JsonSerializerWrite, UnsupportedValueAnswersNone) {
    JsonTable t{{"ok", int32_t{1}}, {"deep", JsonList{JsonTable{{"e", JsonUnsupported{"Enum"}}}}}};
    EXPECT_FALSE(JsonSerializer::JsonEncode(JsonValue(t)).has_value());
    EXPECT_FALSE(JsonSerializer::JsonEncode(JsonValue(JsonUnsupported{"x"}), true).has_value());
}

TEST(JsonSerializerWrite, DoubleKindWritesLikeAnyNumber) {
    EXPECT_EQ(Encode(JsonValue(JsonList{1.5, 1e20, int64_t{-5}})), "[1.5, 1.0E+20, -5]");
}

namespace {

// Independent reference of the number form, from printf's exact rounding.
std::string ReferenceNumber(double d) {
    // Negative zero compares equal to zero, so it also returns here and loses its sign.
    if (d == 0) return "0";
    char buf[64];
    // One digit before the dot and 14 after it make 15 significant digits. The exponent is read
    // from this text, so it already reflects any carry: 999999999999999.9 prints with exponent 15,
    // not 14.
    std::snprintf(buf, sizeof buf, "%.14e", d);
    std::string s(buf), digits;
    const bool negative = s[0] == '-';
    const auto ePos = s.find('e');
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (s[i] != '.') digits += s[i];
    // stoi accepts the sign and the leading zeros that printf writes, so "-05" gives -5.
    const int exponent = std::stoi(s.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent > -5 && exponent < 15) {
        if (exponent >= 0) {
            // The whole part takes exponent + 1 digits. For 12345.678 the digits are 12345678 and
            // the exponent is 4, so 12345 goes before the dot and 678 after it. For 1500 only 15
            // is left after trimming, and the resize restores the two zeros.
            std::string whole = digits.substr(0, std::min<std::size_t>(digits.size(), exponent + 1));
            whole.resize(static_cast<std::size_t>(exponent) + 1, '0');
            out += whole;
            if (digits.size() > static_cast<std::size_t>(exponent) + 1) {
                out += '.';
                out += digits.substr(exponent + 1);
            }
        } else {
            out += "0.";
            // The zero before the dot already stands for one place. An exponent of -4 therefore
            // needs three more zeros, as in 0.000123456.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char e[16];
        // The sign is written separately and the exponent is passed as a positive number, so the
        // two-digit padding gives E-07, while three digits such as E+300 are left whole.
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        out += e;
    }
    return out;
}

}  // namespace

TEST(JsonSerializerNumbers, WriterMatchesReferenceOnRandomValues) {
    std::mt19937_64 rng(20261227);
    int mismatches = 0;
    // The loop gives up after ten mismatches so that a broken writer does not flood the log.
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        double d;
        switch (i % 4) {
            case 0: d = std::bit_cast<double>(rng()); break;                                  // any bit pattern
            case 1: d = static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(rng()))); break;
            // These are floats in thousandths from -1000 to 999.999, whose widened values show the
            // float's rounding error in their 15 digits.
            case 2: d = static_cast<double>(static_cast<float>(static_cast<int64_t>(rng() % 2000000) - 1000000) / 1000.0f); break;
            // Integers below 100,000,000 are scaled by powers of two from -80 to 39, giving values
            // on both sides of the switch to the E form.
            default: d = std::ldexp(static_cast<double>(rng() % 100000000), static_cast<int>(rng() % 120) - 80); break;
        }
        // Random bit patterns include NaN and infinities, which the reference does not handle.
        if (!std::isfinite(d)) continue;
        std::string ours;
        SVCore::Utils::JsonCodec::AppendNumber(d, ours);
        if (ours != ReferenceNumber(d)) {
            ++mismatches;
            // Hexadecimal output shows the exact value, since decimal text at default precision
            // could hide which double failed.
            ADD_FAILURE() << std::hexfloat << d << ": " << ours << " vs " << ReferenceNumber(d);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Floats read as the standard library's own correctly rounded parse reads
// them: random digit strings of every length, the writer's 15-digit form of
// random floats, and 16 digits nearest a point halfway between two floats
// (a double rounded to that point first would round again, the wrong way).
TEST(JsonSerializerNumbers, ReaderMatchesReferenceOnRandomFloats) {
    std::mt19937_64 rng(20261228);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        std::string text;
        switch (i % 3) {
            case 0: {
                const int count = 1 + static_cast<int>(rng() % 21);
                for (int d = 0; d < count; ++d) text += static_cast<char>('0' + rng() % 10);
                // The position runs from 1 to the full length, so a digit always comes first and
                // the dot may also come last, as in "5.".
                text.insert(1 + rng() % text.size(), ".");  // a number starts with a digit
                if (rng() % 3 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 60) - 30);
                break;
            }
            case 1: {
                // The mask clears the sign bit, because both signs are tried further down.
                const float f = std::bit_cast<float>(static_cast<uint32_t>(rng() & 0x7FFFFFFF));
                if (!std::isfinite(f) || f == 0) continue;
                SVCore::Utils::JsonCodec::AppendNumber(f, text);
                // A whole number is written without a dot and would read back as an integer kind.
                // The E form already contains one.
                if (text.find_first_of(".") == std::string::npos) text += ".0";
                break;
            }
            default: {  // 16 digits nearest the point halfway between a float and the next
                // Here 8388608 is 2^23, so the factor is one of the floats from 1 up to but not
                // including 2, held exactly. The power of two then scales it without rounding.
                const float f = std::ldexp(1.0f + static_cast<float>(rng() % (1u << 23)) / 8388608.0f,
                                           static_cast<int>(rng() % 40) - 20);
                // Two neighbouring floats have a midpoint that a double holds exactly, so the sum
                // and the division add no error of their own.
                const double halfway = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2 * f))) / 2;
                char buffer[40];
                std::snprintf(buffer, sizeof buffer, "%.15e", halfway);
                text = buffer;
                break;
            }
        }
        float reference = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), reference);
        if (res.ec != std::errc() || res.ptr != text.data() + text.size()) continue;  // out of range: rules of their own
        // Only the unsigned text is parsed for reference; the negative case reuses that result
        // with the sign flipped.
        for (const std::string& signed_text : {text, "-" + text}) {
            const auto r = JsonSerializer::TryJsonDecode(signed_text);
            const float expected = signed_text[0] == '-' ? -reference : reference;
            // Success and kind are tested before AsFloat is called. Comparing bits instead of
            // values makes a wrong last bit count and also tells -0.0 from 0.0.
            if (!r.success || !r.value.IsFloat() ||
                std::bit_cast<uint32_t>(r.value.AsFloat()) != std::bit_cast<uint32_t>(expected)) {
                ++mismatches;
                ADD_FAILURE() << signed_text << " read as " << (r.value.IsFloat() ? r.value.AsFloat() : -1.0f)
                              << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(JsonSerializerStructure, DamagedTextNeverCrashesAndWhatReadsRoundTrips) {
    // The base text holds each scalar kind the reader yields, both containers, escapes and a
    // surrogate pair, so a small edit can hit many parser paths.
    const std::string base =
        R"({"a":[1, -2, 3.25, 1700000000123, "x\u00e9\ud83d\ude00", {"b":null, "c":[true,false]}], )"
        R"("long_key_name_for_the_index":"caf\u00e9 \"q\" \\ \n", "n":-0.000123, "e":1.5e-7})";
    std::mt19937 rng(99);
    const char alphabet[] = "{}[]:,\"\\u0123456789abcdefABCDEF.eE+- \t\nntrufals\x80\xC3\xA9\xFF";
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t pos = rng() % text.size();
            switch (rng() % 3) {
                // Subtracting 1 leaves out the literal's terminating zero byte. The alphabet is
                // mainly JSON syntax, which damages structure more often than random bytes would,
                // plus a few bytes that break UTF-8.
                case 0: text[pos] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: text.erase(pos, 1 + rng() % 3); break;
                default: text.resize(pos); break;
            }
            // A cut or an erase can leave nothing, and the next edit would then take a remainder
            // by zero.
            if (text.empty()) text.push_back('[');
        }
        auto r = JsonSerializer::TryJsonDecode(text);
        // Rejecting damaged text is a correct outcome; the checks below apply only to what was
        // accepted.
        if (!r.success) continue;
        ++decoded;
        auto encoded = JsonSerializer::JsonEncode(r.value);
        ASSERT_TRUE(encoded.has_value()) << text;
        // Writing is a fixed point: what was written reads back and writes the
        // same text (kinds may change: a float 2.0 is written 2 and reads as an
        // int).
        auto again = JsonSerializer::TryJsonDecode(*encoded);
        ASSERT_TRUE(again.success) << *encoded;
        EXPECT_EQ(JsonSerializer::JsonEncode(again.value), encoded) << text;
    }
    // If nothing had decoded, the round-trip checks would have passed without running.
    EXPECT_GT(decoded, 0);
}
