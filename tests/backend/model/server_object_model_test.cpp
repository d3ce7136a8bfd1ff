// The record model: conversions, parsing of every field kind, the full,
// uploadable and stored forms, mapping registration and the document rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "backend/model/server_object_document.h"
#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "backend/queue/queue_item.h"
#include "tests/backend/model/record_test_types.h"
#include "tests/support/frame_driver.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

namespace {

using namespace RecordTestTypes;
using SVServer::Server::FieldKind;
using SVServer::Server::ServerObjectFactory;
using SVServer::Server::ServerObjectMappings;

// The registries start empty: they reset with the run's state.
class RecordModelTest : public TestSupport::EngineTest {
protected:
    // The base fixture is set up first. The call counter is a static of Counting, not part of the
    // registries, so it has to be zeroed by hand. Without this a test that expects exactly one
    // AddMappings call would also count the calls of earlier tests in the same process.
    void SetUp() override {
        EngineTest::SetUp();
        Counting::s_addMappingsCalls = 0;
    }
};

JsonValue Obj(std::initializer_list<JsonTable::Member> members) { return JsonValue(JsonTable(members)); }
JsonValue Arr(std::initializer_list<JsonValue> items) { return JsonValue(JsonList(items)); }
// The int64_t parameter forces the 64-bit kind. A bare literal such as 7 is an int and gives the
// 32-bit kind, and the tables below need to tell the two apart.
JsonValue Long(int64_t v) { return JsonValue(v); }
// The full form of a Part.
JsonValue PartForm(JsonValue code, int32_t amount, bool secret) {
    // The members stand in the order in which Part maps them. The code is taken as a JsonValue, so
    // that a case can pass JsonValue() for a Part whose code was never set.
    return Obj({{"code", std::move(code)}, {"amount", amount}, {"secret", secret}});
}

// ---------------------------------------------------------------------------
// Conversions

struct CastCase {
    // Shown by the trace when a case fails, since the loop that runs the cases is shared by them
    // all.
    const char* name;
    // The kind the value is to be converted to, passed to TryToCast as the wanted field kind.
    FieldKind expected;
    // The literal picks the source kind: 2.5f is a 32-bit float and converts, while 2.0 is a
    // double, for which the table expects failure even where the number would fit.
    JsonValue input;
    std::optional<JsonValue> result;  // none: the conversion fails
};

// Integers are read from text more strictly than floats. "1e3" and "1,000" both fail as Int, while
// "1e3" gives 1000 as Float. In float text a comma after a digit is dropped as a group separator,
// so "2,5" gives 25, but ",5" fails because no digit stands before the comma.
TEST_F(RecordModelTest, ConversionTable) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Boundary rows sit on both sides of the limits. 2147483648.0f is 2^31, one above the largest
    // 32-bit integer, and fails, while -2147483648.0f is exactly the smallest one and converts.
    // 16777217 is 2^24+1, which a 32-bit float cannot hold, so it becomes 16777216. Text that is
    // too small, such as "1e-50", turns into 0, but text that is too large, such as "1e39", fails.
    const std::vector<CastCase> cases = {
        // 32-bit integer from float: half to even; out of range, infinities and NaN fail.
        {"int from 2.5", FieldKind::Int, 2.5f, JsonValue(2)},
        {"int from 3.5", FieldKind::Int, 3.5f, JsonValue(4)},
        {"int from -2.5", FieldKind::Int, -2.5f, JsonValue(-2)},
        {"int from -3.5", FieldKind::Int, -3.5f, JsonValue(-4)},
        {"int from 2.6", FieldKind::Int, 2.6f, JsonValue(3)},
        {"int from -2^31", FieldKind::Int, -2147483648.0f, JsonValue(std::numeric_limits<int32_t>::min())},
        {"int from 2^31", FieldKind::Int, 2147483648.0f, std::nullopt},
        {"int from 3e9", FieldKind::Int, 3e9f, std::nullopt},
        {"int from inf", FieldKind::Int, inf, std::nullopt},
        {"int from -inf", FieldKind::Int, -inf, std::nullopt},
        {"int from nan", FieldKind::Int, nan, std::nullopt},
        // 32-bit integer from 64-bit integer.
        {"int from long 7", FieldKind::Int, Long(7), JsonValue(7)},
        {"int from long min", FieldKind::Int, Long(-2147483648LL), JsonValue(std::numeric_limits<int32_t>::min())},
        {"int from long 2^31", FieldKind::Int, Long(2147483648LL), std::nullopt},
        {"int from long -2^31-1", FieldKind::Int, Long(-2147483649LL), std::nullopt},
        // Integers from text: blanks and a sign only.
        {"int from \"15\"", FieldKind::Int, "15", JsonValue(15)},
        {"int from \" 15 \"", FieldKind::Int, " \t15\n", JsonValue(15)},
        {"int from \"+15\"", FieldKind::Int, "+15", JsonValue(15)},
        {"int from \"-15\"", FieldKind::Int, "-15", JsonValue(-15)},
        {"int from \"1.5\"", FieldKind::Int, "1.5", std::nullopt},
        {"int from \"1,000\"", FieldKind::Int, "1,000", std::nullopt},
        {"int from \"1e3\"", FieldKind::Int, "1e3", std::nullopt},
        {"int from \"\"", FieldKind::Int, "", std::nullopt},
        {"int from \" \"", FieldKind::Int, " ", std::nullopt},
        {"int from \"abc\"", FieldKind::Int, "abc", std::nullopt},
        {"int from \"15x\"", FieldKind::Int, "15x", std::nullopt},
        {"int from \"+-5\"", FieldKind::Int, "+-5", std::nullopt},
        {"int from \"- 5\"", FieldKind::Int, "- 5", std::nullopt},
        {"int from \"2147483648\"", FieldKind::Int, "2147483648", std::nullopt},
        {"int from \"-2147483648\"", FieldKind::Int, "-2147483648", JsonValue(std::numeric_limits<int32_t>::min())},
        // 64-bit integer.
        {"long from int 7", FieldKind::Long, 7, Long(7)},
        {"long from 2.5", FieldKind::Long, 2.5f, Long(2)},
        {"long from 1e10", FieldKind::Long, 1e10f, Long(10000000000LL)},
        {"long from -2^63", FieldKind::Long, -9223372036854775808.0f, Long(std::numeric_limits<int64_t>::min())},
        {"long from 2^63", FieldKind::Long, 9223372036854775808.0f, std::nullopt},
        {"long from nan", FieldKind::Long, nan, std::nullopt},
        {"long from max text", FieldKind::Long, "9223372036854775807", Long(std::numeric_limits<int64_t>::max())},
        {"long from too large text", FieldKind::Long, "9223372036854775808", std::nullopt},
        {"long from \"-42\"", FieldKind::Long, "\t-42 ", Long(-42)},
        // 32-bit float.
        {"float from int 3", FieldKind::Float, 3, JsonValue(3.0f)},
        {"float from long 2^24+1", FieldKind::Float, Long(16777217), JsonValue(16777216.0f)},
        {"float from \"2.5\"", FieldKind::Float, "2.5", JsonValue(2.5f)},
        {"float from grouped text", FieldKind::Float, " -1,000.25 ", JsonValue(-1000.25f)},
        {"float: comma is a group separator", FieldKind::Float, "2,5", JsonValue(25.0f)},
        {"float from \"1e3\"", FieldKind::Float, "1e3", JsonValue(1000.0f)},
        {"float from \"1E-2\"", FieldKind::Float, "1E-2", JsonValue(0.01f)},
        {"float from \".5\"", FieldKind::Float, ".5", JsonValue(0.5f)},
        {"float from \"5.\"", FieldKind::Float, "+5.", JsonValue(5.0f)},
        {"float from tiny text", FieldKind::Float, "1e-50", JsonValue(0.0f)},
        {"float from \"1e39\"", FieldKind::Float, "1e39", std::nullopt},
        {"float from \"NaN\"", FieldKind::Float, "NaN", std::nullopt},
        {"float from \"Infinity\"", FieldKind::Float, "Infinity", std::nullopt},
        {"float from \",5\"", FieldKind::Float, ",5", std::nullopt},
        {"float from \"1e\"", FieldKind::Float, "1e", std::nullopt},
        {"float from \".\"", FieldKind::Float, ".", std::nullopt},
        {"float from \"0x10\"", FieldKind::Float, "0x10", std::nullopt},
        // Text from numbers.
        {"text from 42", FieldKind::Text, 42, JsonValue("42")},
        {"text from long", FieldKind::Text, Long(-9007199254740993LL), JsonValue("-9007199254740993")},
        {"text from 2.5", FieldKind::Text, 2.5f, JsonValue("2.5")},
        {"text from 3.0", FieldKind::Text, 3.0f, JsonValue("3")},
        {"text from 0.1", FieldKind::Text, 0.1f, JsonValue("0.1")},
        // Pairs without a conversion.
        {"bool from 1", FieldKind::Bool, 1, std::nullopt},
        {"bool from \"true\"", FieldKind::Bool, "true", std::nullopt},
        {"text from bool", FieldKind::Text, true, std::nullopt},
        {"int from bool", FieldKind::Int, true, std::nullopt},
        {"int from double", FieldKind::Int, 2.0, std::nullopt},
        {"float from double", FieldKind::Float, 2.0, std::nullopt},
        {"text from double", FieldKind::Text, 2.0, std::nullopt},
        {"int from null", FieldKind::Int, JsonValue(), std::nullopt},
        {"int from object", FieldKind::Int, Obj({{"a", 1}}), std::nullopt},
        {"json from list", FieldKind::Json, Arr({1}), std::nullopt},
        {"record from object", FieldKind::Record, Obj({}), std::nullopt},
        {"array from list", FieldKind::Array, Arr({}), std::nullopt},
    };
    for (const CastCase& c : cases) {
        // Adds the case name to any failure reported inside this turn of the loop. It ends with
        // the loop body, so names do not pile up.
        SCOPED_TRACE(c.name);
        // A marker no case expects as its result. If it is still there after a failed conversion,
        // TryToCast did not write to its output, which is what lets a caller keep the old value on
        // failure.
        JsonValue out("untouched");
        const bool ok = ServerObjectBase::TryToCast(c.expected, c.input, out);
        // This has to be an ASSERT: it leaves the test when success and expectation differ, so the
        // result is read below only when the case has one.
        ASSERT_EQ(ok, c.result.has_value());
        if (ok) {
            EXPECT_EQ(out, *c.result);
        } else {
            EXPECT_EQ(out, JsonValue("untouched"));
        }
    }
}

// Walks the field kinds one by one and works out the expected answer from three comparisons, so a
// kind wrongly counted in or out is reported under its own name. A new kind has to be added to
// this list by hand to be covered.
TEST_F(RecordModelTest, IsNumberCoversExactlyTheThreeNumberKinds) {
    for (FieldKind kind : {FieldKind::Text, FieldKind::Bool, FieldKind::Int, FieldKind::Long, FieldKind::Float,
                           FieldKind::Json, FieldKind::Record, FieldKind::Array, FieldKind::Map}) {
        const bool number = kind == FieldKind::Int || kind == FieldKind::Long || kind == FieldKind::Float;
        EXPECT_EQ(ServerObjectBase::IsNumber(kind), number) << SVServer::Server::ToString(kind);
    }
}

// A locale whose decimal point is a comma and that groups digits with dots.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the character with the value 3, not the digit '3', which means groups of
    // three digits. Under this locale a stream would write 1234567 as 1.234.567 and 2.5 as 2,5.
    std::string do_grouping() const override { return "\3"; }
};

// Conversions have to give the same text and numbers whatever locale the process has set. The
// three calls cover reading a grouped float, writing a decimal point and writing an integer long
// enough to be grouped.
TEST_F(RecordModelTest, ConversionsIgnoreTheGlobalLocale) {
    // The locale takes ownership of the facet and deletes it with its last user, so the bare new
    // needs no delete. The call returns the locale that was in force, which is kept to be put
    // back.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    JsonValue parsed;
    JsonValue text;
    JsonValue bigText;
    // The outcomes are only collected here and checked after the old locale is back. An ASSERT at
    // this point could leave the test early and let the comma locale leak into the tests that
    // follow.
    const bool parsedOk = ServerObjectBase::TryToCast(FieldKind::Float, "1,234.5", parsed);
    const bool textOk = ServerObjectBase::TryToCast(FieldKind::Text, 2.5f, text);
    const bool bigOk = ServerObjectBase::TryToCast(FieldKind::Text, 1234567, bigText);
    std::locale::global(previous);
    ASSERT_TRUE(parsedOk && textOk && bigOk);
    // The comma is dropped as a group separator and the point stays the decimal point, so
    // "1,234.5" reads as 1234.5.
    EXPECT_EQ(parsed, JsonValue(1234.5f));
    EXPECT_EQ(text, JsonValue("2.5"));
    EXPECT_EQ(bigText, JsonValue("1234567"));
}

// ---------------------------------------------------------------------------
// Parsing every field kind. Each case parses its answers in order into a fresh
// record and reads the field back through the full form.

struct ParseCase {
    const char* name;
    // Parsed one after the other into the same record. A second answer shows what happens to a
    // value that is already held: whether it is kept, replaced or parsed again in place.
    std::vector<JsonTable> answers;
    // The JSON key under which the result is looked up in the full form. It need not occur in the
    // last answer, as in the case where a missing key keeps the value.
    const char* key;
    // The value in the full form after the last answer, so a field that is still none appears as
    // JsonValue(), and a nested record or map that is none or empty as an empty object.
    JsonValue expected;
};

// Two rules run through the table. A value that cannot be converted leaves a scalar field as it
// was, but inside an array it becomes the element's default, so that the positions stay: {1, true,
// "3"} would give {1, 0, 3}. Record elements are the exception, as null and other kinds are left
// out and the array gets shorter.
TEST_F(RecordModelTest, ParsesEveryFieldKind) {
    // In {{{"text", "hi"}}} the outer braces are the list of answers, the next pair is one table
    // and the innermost pair one member. Two answers therefore read {{{"count", 9}}, {{"count",
    // "nine"}}}, where the second fails to convert and 9 stays.
    const std::vector<ParseCase> cases = {
        // Scalars: the exact kind, or a conversion; a failure keeps the value.
        {"text from text", {{{"text", "hi"}}}, "text", "hi"},
        {"text from int", {{{"text", 42}}}, "text", "42"},
        {"text from float", {{{"text", 2.5f}}}, "text", "2.5"},
        {"text from bool keeps none", {{{"text", true}}}, "text", JsonValue()},
        {"text from object keeps value", {{{"text", "a"}}, {{"text", Obj({})}}}, "text", "a"},
        {"bool from true", {{{"flag", true}}}, "flag", true},
        {"bool from 1 stays false", {{{"flag", 1}}}, "flag", false},
        {"bool from \"true\" stays false", {{{"flag", "true"}}}, "flag", false},
        {"bool from 0 keeps true", {{{"flag", true}}, {{"flag", 0}}}, "flag", true},
        {"int from 2.5", {{{"count", 2.5f}}}, "count", 2},
        {"int from 3.5", {{{"count", 3.5f}}}, "count", 4},
        {"int from \"15\"", {{{"count", "15"}}}, "count", 15},
        {"int from long", {{{"count", Long(-3)}}}, "count", -3},
        {"int: too large a long keeps value", {{{"count", 9}}, {{"count", Long(1LL << 40)}}}, "count", 9},
        {"int: too large a float keeps value", {{{"count", 9}}, {{"count", 1e12f}}}, "count", 9},
        {"int: unreadable text keeps value", {{{"count", 9}}, {{"count", "nine"}}}, "count", 9},
        {"int: null keeps value", {{{"count", 9}}, {{"count", JsonValue()}}}, "count", 9},
        {"int: missing keeps value", {{{"count", 9}}, {{"other", 1}}}, "count", 9},
        {"long from int", {{{"big", 7}}}, "big", Long(7)},
        {"long from long", {{{"big", Long(1LL << 40)}}}, "big", Long(1LL << 40)},
        {"float from int", {{{"ratio", 3}}}, "ratio", 3.0f},
        {"float from text", {{{"ratio", "0.25"}}}, "ratio", 0.25f},
        {"float from double keeps value", {{{"ratio", 2.0}}}, "ratio", 0.0f},
        {"raw object", {{{"raw", Obj({{"a", Arr({1})}})}}}, "raw", Obj({{"a", Arr({1})}})},
        {"raw from list keeps none", {{{"raw", Arr({1})}}}, "raw", JsonValue()},
        // Nested record: the member as an object, another kind counts as empty.
        {"nested record", {{{"part", Obj({{"code", "p"}, {"amount", "4"}})}}}, "part", PartForm("p", 4, false)},
        {"nested record from wrong kind is empty", {{{"part", 5}}}, "part", PartForm(JsonValue(), 0, false)},
        {"nested record: null keeps none", {{{"part", JsonValue()}}}, "part", Obj({})},
        {"nested record is parsed again in place",
         {{{"part", Obj({{"code", "p"}, {"secret", true}})}}, {{"part", Obj({{"amount", 3}})}}},
         "part",
         PartForm("p", 3, true)},
        // Arrays: empty arrays make nothing; elements convert; records skip what is no object.
        {"empty array keeps none", {{{"names", Arr({})}}}, "names", JsonValue()},
        {"array of wrong kind keeps none", {{{"names", "a"}}}, "names", JsonValue()},
        {"empty array keeps value", {{{"names", Arr({"a"})}}, {{"names", Arr({})}}}, "names", Arr({"a"})},
        {"text elements", {{{"names", Arr({"a", 5, JsonValue(), true})}}}, "names", Arr({"a", "5", "", ""})},
        {"int elements", {{{"numbers", Arr({1, 2.5f, "3", JsonValue(), true, "x", Long(1LL << 40)})}}},
         "numbers",
         Arr({1, 2, 3, 0, 0, 0, 0})},
        {"long elements", {{{"stamps", Arr({1, Long(1LL << 40), "-2"})}}}, "stamps", Arr({Long(1), Long(1LL << 40), Long(-2)})},
        {"float elements", {{{"ratios", Arr({1, 0.5f, "2.5", JsonValue()})}}}, "ratios", Arr({1.0f, 0.5f, 2.5f, 0.0f})},
        {"record elements skip null and other kinds",
         {{{"parts", Arr({Obj({{"code", "a"}}), JsonValue(), 5, "b", Arr({}), Obj({{"code", "c"}})})}}},
         "parts",
         Arr({PartForm("a", 0, false), PartForm("c", 0, false)})},
        {"only unusable record elements give an empty array", {{{"parts", Arr({JsonValue(), 1})}}}, "parts", Arr({})},
        {"array of arrays", {{{"grid", Arr({Arr({1, "2"}), Arr({}), "x", JsonValue(), Arr({3})})}}},
         "grid",
         Arr({Arr({1, 2}), Arr({}), Arr({}), Arr({}), Arr({3})})},
        // Maps: null and unconvertible scalars add nothing; records skip what is no object.
        {"int map skips null", {{{"balances", Obj({{"a", 5}, {"b", JsonValue()}})}}}, "balances", Obj({{"a", 5}})},
        {"int map converts",
         {{{"balances", Obj({{"a", "7"}, {"b", "x"}, {"c", 2.5f}, {"d", true}})}}},
         "balances",
         Obj({{"a", 7}, {"c", 2}})},
        {"int map from wrong kind is empty", {{{"balances", Arr({1})}}}, "balances", Obj({})},
        {"int map replaces held entries", {{{"balances", Obj({{"a", 1}})}}, {{"balances", Obj({{"a", 2}, {"b", 3}})}}},
         "balances",
         Obj({{"a", 2}, {"b", 3}})},
        {"int map keeps a held entry the answer cannot convert",
         {{{"balances", Obj({{"a", 1}})}}, {{"balances", Obj({{"a", "x"}})}}},
         "balances",
         Obj({{"a", 1}})},
        {"text map converts", {{{"labels", Obj({{"a", 1}, {"b", "x"}, {"c", false}})}}}, "labels", Obj({{"a", "1"}, {"b", "x"}})},
        {"record map skips null and other kinds",
         {{{"parts_by_code", Obj({{"x", Obj({{"code", "x"}})}, {"y", JsonValue()}, {"z", 3}})}}},
         "parts_by_code",
         Obj({{"x", PartForm("x", 0, false)}})},
        {"record map parses held records again",
         {{{"parts_by_code", Obj({{"x", Obj({{"code", "x"}, {"amount", 1}})}})}},
          {{"parts_by_code", Obj({{"x", Obj({{"amount", 2}})}})}}},
         "parts_by_code",
         Obj({{"x", PartForm("x", 2, false)}})},
        {"array map always adds",
         {{{"tags", Obj({{"t", Arr({"a", 1})}, {"u", Arr({})}, {"v", JsonValue()}})}}},
         "tags",
         Obj({{"t", Arr({"a", "1"})}, {"u", Arr({})}, {"v", Arr({})}})},
        {"map of maps",
         {{{"nested", Obj({{"o", Obj({{"a", 1}, {"b", JsonValue()}})}, {"p", JsonValue()}})}}},
         "nested",
         Obj({{"o", Obj({{"a", 1}})}, {"p", Obj({})}})},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so that no value held from an earlier case can pass for a
        // parsed one.
        Sink record;
        // The true has the fields filled at once. With false only the document keys would be
        // parsed here and the rest would wait until the record is populated.
        for (const JsonTable& answer : c.answers) record.ParseResponse(answer, true);
        // The full form is needed here: the default, uploadable form of a Sink holds only "part"
        // and "parts".
        const JsonTable full = record.GenerateHashTable(false);
        const JsonValue* value = full.Find(c.key);
        // Stops before the dereference below if a case names a key that Sink does not map.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.expected);
    }
}

// Reads the C++ members directly instead of the full form, so an error in parsing cannot be hidden
// by a matching error in writing.
TEST_F(RecordModelTest, ParsedFieldsHoldTheirTypedValues) {
    Sink record;
    record.ParseResponse(JsonTable{{"object_id", "s1"},
                                   {"updated_on", 12},
                                   {"text", "t"},
                                   {"count", 3.5f},
                                   {"part", Obj({{"code", "c"}})},
                                   {"parts", Arr({Obj({{"amount", 1}}), JsonValue(), Obj({{"amount", 2}})})},
                                   {"balances", Obj({{"gold", 10}})},
                                   {"localOnly", 5},
                                   {"isTempObject", true}},
                         true);
    EXPECT_TRUE(record.IsPopulated());
    EXPECT_EQ(record.objectID, "s1");
    EXPECT_EQ(record.GetObjectID(), "s1");
    EXPECT_EQ(record.updatedOn, 12);
    EXPECT_EQ(record.text, "t");
    // 3.5 lies halfway between 3 and 4 and goes to the even neighbour, 4.
    EXPECT_EQ(record.count, 4);
    ASSERT_NE(record.part, nullptr);
    EXPECT_EQ(record.part->code, "c");
    EXPECT_TRUE(record.part->IsPopulated());
    ASSERT_TRUE(record.parts.has_value());
    // The answer had three elements, but the null in the middle makes no record. The third element
    // therefore ends up at index 1, which the amount of 2 below confirms.
    ASSERT_EQ(record.parts->size(), 2u);
    EXPECT_EQ((*record.parts)[1]->amount, 2);
    EXPECT_EQ(record.balances.at("gold"), 10);
    // Fields without a JSON key are never parsed.
    EXPECT_EQ(record.localOnly, 0);
    EXPECT_FALSE(record.isTempObject);
    // The answer stays available as the source object after parsing. The pointer is null when a
    // record has none, so it is checked before use.
    ASSERT_NE(record.GetResponseData(), nullptr);
    EXPECT_EQ(MemberOf(*record.GetResponseData(), "text").AsString(), "t");

    // Parsing a table handed over keeps it as the source object as well.
    JsonTable answer{{"text", "moved"}, {"count", 1}};
    // The table is given away here, so the check below compares with a table written out again
    // rather than with answer. Equality with just two members also shows that the new source
    // object replaces the earlier one and is not merged into it.
    record.ParseResponse(std::move(answer), true);
    EXPECT_EQ(record.text, "moved");
    ASSERT_NE(record.GetResponseData(), nullptr);
    EXPECT_EQ(*record.GetResponseData(), JsonTable({{"text", "moved"}, {"count", 1}}));
}

// An empty array in an answer normally counts as nothing sent, so the field keeps what it has.
// Only the internal parse can be told to take it literally and make an empty array.
TEST_F(RecordModelTest, EmptyArraysAreMadeOnlyWhenAsked) {
    const JsonTable answer{{"names", Arr({})}, {"limit", 4}};

    Defaulted fresh;
    fresh.ParseResponse(answer, true);
    // The empty array was passed over, so the default from construction is still there, while the
    // limit next to it was parsed as usual.
    EXPECT_EQ(fresh.names, std::vector<std::string>{"default"});
    EXPECT_EQ(fresh.limit, 4);

    Sink sink;
    sink.ParseResponse(JsonTable{{"names", Arr({})}, {"grid", Arr({Arr({})})}}, true);
    // Here the field starts as none and stays none, so the same rule holds whether or not there is
    // a default to keep.
    EXPECT_FALSE(sink.names.has_value());

    Defaulted asked;
    // This true asks for empty arrays to be made. It is not the flag of ParseResponse, whose true
    // asks for the fields to be filled at once.
    asked.ParseResponseInternal(answer, true);
    EXPECT_EQ(asked.names, std::vector<std::string>{});
}

// Clone carries values over by writing the source's full form and parsing it into the copy. What
// the full form cannot tell apart is therefore lost, and what it holds must survive, including
// empty arrays at any depth used here.
TEST_F(RecordModelTest, CloneCopiesThroughTheFullForm) {
    Sink source;
    source.ParseResponse(JsonTable{{"object_id", "a"},
                                   {"updated_on", Long(5)},
                                   {"text", "x"},
                                   {"raw", Obj({{"k", "v"}})},
                                   {"part", Obj({{"code", "p"}, {"secret", true}})},
                                   {"numbers", Arr({1, 2})},
                                   {"parts", Arr({Obj({{"code", "q"}})})},
                                   {"grid", Arr({Arr({1}), Arr({})})},
                                   {"balances", Obj({{"g", 1}})},
                                   {"tags", Obj({{"t", Arr({})}})},
                                   {"nested", Obj({{"o", Obj({{"a", 1}})}})}},
                         true);
    // Set by hand, because parsing an empty array would have left the field none and the copy
    // could not show the difference.
    source.names = std::vector<std::string>{};

    Sink copy;
    copy.Clone(source);
    EXPECT_EQ(copy.GenerateHashTable(false), source.GenerateHashTable(false));
    // Empty arrays come across as empty arrays, not none.
    EXPECT_EQ(copy.names, std::vector<std::string>{});
    ASSERT_TRUE(copy.grid.has_value());
    // The second inner array is empty and still counts. Were it dropped, the size would be 1.
    EXPECT_EQ(copy.grid->size(), 2u);
    // The copy has its own nested records and no source object.
    EXPECT_NE(copy.part, source.part);
    // The copy's full form was written above, and it still does not count as populated. Writing
    // sets that state on a record that has a source object to fill itself from, and the copy has
    // none.
    EXPECT_FALSE(copy.IsPopulated());
    EXPECT_EQ(copy.GetResponseData(), nullptr);
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(RecordModelTest, FullFormHoldsEveryMappedKeyInOrder) {
    // Nothing is parsed, so the form shows how each kind writes its initial value: null for text,
    // raw JSON and arrays that are none, zero or false for numbers and flags, and an empty object
    // for a nested record or map.
    Sink record;
    const JsonTable full = record.GenerateHashTable(false);
    std::vector<std::string> keys;
    // The table is walked in its own order, so the comparison below checks the order of the keys
    // as well as their presence.
    for (const auto& member : full) keys.push_back(member.first);
    // The key list exists only once the class has a table, and writing the record above has built
    // it. On an untouched registry GetKeys returns null and the dereference would fail.
    EXPECT_EQ(keys, *ServerObjectMappings::GetKeys(typeid(Sink)));
    EXPECT_EQ(full, JsonTable({{"object_id", JsonValue()},
                               {"object_type", JsonValue()},
                               {"deleted_on", Long(0)},
                               {"created_on", Long(0)},
                               {"updated_on", Long(0)},
                               {"text", JsonValue()},
                               {"flag", false},
                               {"count", 0},
                               {"big", Long(0)},
                               {"ratio", 0.0f},
                               {"raw", JsonValue()},
                               {"part", Obj({})},
                               {"names", JsonValue()},
                               {"numbers", JsonValue()},
                               {"stamps", JsonValue()},
                               {"ratios", JsonValue()},
                               {"parts", JsonValue()},
                               {"grid", JsonValue()},
                               {"balances", Obj({})},
                               {"labels", Obj({})},
                               {"parts_by_code", Obj({})},
                               {"tags", Obj({})},
                               {"nested", Obj({})}}));
}

TEST_F(RecordModelTest, UploadableFormHoldsOnlyUploadableMappings) {
    // Called without an argument, GenerateHashTable writes the uploadable form. Of Sink's mappings
    // only "part" and "parts" carry the flag, so they appear even when unset and everything else
    // is left out.
    Sink fresh;
    EXPECT_EQ(fresh.GenerateHashTable(), JsonTable({{"part", Obj({})}, {"parts", JsonValue()}}));

    Sink record;
    // The flag is applied inside nested records too. "text" is dropped from the outer record, and
    // "secret" is dropped from each Part, whether it is held directly or in the array.
    record.ParseResponse(JsonTable{{"text", "not sent"},
                                   {"part", Obj({{"code", "c"}, {"amount", 2}, {"secret", true}})},
                                   {"parts", Arr({Obj({{"code", "d"}, {"secret", true}})})}},
                         true);
    // Parsing leaves out null elements, so a none element has to be added by hand. It is written
    // as null and keeps its place in the array.
    record.parts->push_back(nullptr);
    EXPECT_EQ(record.GenerateHashTable(true),
              JsonTable({{"part", Obj({{"code", "c"}, {"amount", 2}})},
                         {"parts", Arr({Obj({{"code", "d"}, {"amount", 0}}), JsonValue()})}}));

    // A record without uploadable mappings writes an empty object.
    Defaulted none;
    // Defaulted maps its fields without the uploadable flag, so even its default values do not
    // show up here.
    EXPECT_TRUE(none.GenerateHashTable().Empty());
}

TEST_F(RecordModelTest, WritingPopulatesAnUnpopulatedRecordFirst) {
    Sink record;
    // With false the answer is kept as the source object and most fields wait. The identity and
    // update time are needed before that, for instance to compare documents, so they are parsed
    // straight away.
    record.ParseResponse(JsonTable{{"object_id", "a"}, {"updated_on", 3}, {"text", "late"}}, false);
    EXPECT_FALSE(record.IsPopulated());
    EXPECT_EQ(record.objectID, "a");  // the document keys are parsed at once
    EXPECT_EQ(record.updatedOn, 3);
    // Shows that the text really was put off. Otherwise the check after writing would prove
    // nothing about populating.
    EXPECT_FALSE(record.text.has_value());

    EXPECT_EQ(MemberOf(record.GenerateHashTable(false), "text").AsString(), "late");
    EXPECT_TRUE(record.IsPopulated());

    Sink other;
    other.ParseResponse(JsonTable{{"text", "dep"}}, false);
    // Asking for the dependencies is another way to trigger populating. There are none to return,
    // yet the check below finds the text filled in.
    EXPECT_FALSE(other.GetCacheDependecies().has_value());
    EXPECT_EQ(other.text, "dep");

    Sink third;
    third.ParseResponse(JsonTable{{"text", "pop"}}, false);
    // The explicit way, which needs neither writing nor a look at dependencies.
    third.Populate();
    EXPECT_EQ(third.text, "pop");
}

// The stored form differs from the full form in two ways shown here: it includes fields that have
// no JSON key, under their field names, and it keeps none apart from empty. That makes a load
// followed by a store give back the same table.
TEST_F(RecordModelTest, StoredFormKeepsEveryDeclaredFieldExactly) {
    Sink record;
    record.ParseResponse(JsonTable{{"object_id", "s"},
                                   {"object_type", "sink"},
                                   {"updated_on", Long(9)},
                                   {"text", "t"},
                                   {"flag", true},
                                   {"ratio", 0.5f},
                                   {"raw", Obj({{"k", Arr({1})}})},
                                   {"parts", Arr({Obj({{"code", "a"}})})},
                                   {"grid", Arr({Arr({1}), Arr({})})},
                                   {"balances", Obj({{"g", 2}})},
                                   {"parts_by_code", Obj({{"x", Obj({{"amount", 4}})}})},
                                   {"tags", Obj({{"t", Arr({})}})},
                                   {"nested", Obj({{"o", Obj({{"a", 1}})}})}},
                         true);
    // Parsing never touches fields without a JSON key, so this one and localOnly are set directly
    // to see whether they are stored.
    record.isTempObject = true;
    record.localOnly = 77;
    record.numbers = std::vector<int32_t>{};  // empty, not none
    record.parts->push_back(nullptr);         // a none element survives
    // Sets a piece of cache state, so that the last check can show it is not carried into the
    // record that is read back.
    record.SetWriteToDisk();

    const JsonTable stored = record.GenerateStoredTable();
    EXPECT_EQ(MemberOf(stored, "isTempObject").AsBool(), true);
    EXPECT_EQ(MemberOf(stored, "localOnly").AsInt(), 77);
    // The record has no part and the stored form says so. The full form would write an empty
    // object here, which reads back as an empty Part.
    EXPECT_TRUE(MemberOf(stored, "part").IsNone());

    Sink loaded;
    loaded.part = std::make_shared<Part>();  // replaced by the stored none
    loaded.LoadStoredTable(stored);
    // Compares the whole tables, which covers the fields that are not checked one by one below.
    EXPECT_EQ(loaded.GenerateStoredTable(), stored);
    EXPECT_EQ(loaded.part, nullptr);
    EXPECT_FALSE(loaded.names.has_value());
    EXPECT_EQ(loaded.numbers, std::vector<int32_t>{});
    // An ASSERT, because the next line reads index 1. Unlike parsing an answer, loading keeps none
    // elements, so both are there.
    ASSERT_EQ(loaded.parts->size(), 2u);
    EXPECT_EQ((*loaded.parts)[1], nullptr);
    EXPECT_EQ(loaded.localOnly, 77);
    EXPECT_TRUE(loaded.isTempObject);
    EXPECT_EQ(loaded.raw, record.raw);
    // A record read back is unpopulated, keeps no source object and no cache state.
    EXPECT_FALSE(loaded.IsPopulated());
    EXPECT_EQ(loaded.GetResponseData(), nullptr);
    EXPECT_FALSE(loaded.ShouldWriteToDisk());
}

TEST_F(RecordModelTest, StoredFormWithoutAFieldKeepsItsDefault) {
    Defaulted loaded;
    // A field that is missing from the table is not the same as one stored as none: the missing
    // names keep their default here, whereas a stored none clears what the record held.
    loaded.LoadStoredTable(JsonTable{{"limit", 8}});
    EXPECT_EQ(loaded.limit, 8);
    EXPECT_EQ(loaded.names, std::vector<std::string>{"default"});
}

// ---------------------------------------------------------------------------
// Registration

TEST_F(RecordModelTest, TableIsBuiltOnceAndTheFirstMappingOfAKeyWins) {
    // Two records of one class, because the table belongs to the class: the first use builds it
    // and the second must find it ready.
    Counting a;
    Counting b;
    a.ParseResponse(JsonTable{{"value", 5}, {"hidden", 6}}, true);
    b.ParseResponse(JsonTable{{"value", 7}}, true);
    EXPECT_EQ(Counting::s_addMappingsCalls, 1);
    // The key "value" is mapped twice, to first and then to second. The later mapping is ignored,
    // so 5 goes to first and second stays 0.
    EXPECT_EQ(a.first, 5);
    EXPECT_EQ(a.second, 0);
    // The answer had a 6 under "hidden", but that field is registered without a JSON key. Its name
    // alone does not make it parseable.
    EXPECT_EQ(a.hidden, 0);
    EXPECT_EQ(b.first, 7);

    const auto* table = ServerObjectMappings::GetTable(typeid(Counting));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetKeys(), std::vector<std::string>{"value"});
    EXPECT_FALSE(ServerObjectMappings::GetUploadable(typeid(Counting), "value"));  // the first mapping's flag
    // Fields without a JSON key are kept in a list of their own, so they stay out of the keys
    // above but can still be stored.
    ASSERT_EQ(table->GetUnmapped().size(), 1u);
    EXPECT_EQ(table->GetUnmapped()[0].GetName(), "hidden");
    EXPECT_TRUE(table->IsComplete());

    // A fresh registry builds the table again.
    ServerObjectMappings::Reset();
    Counting c;
    // Asking for the mappings is enough to build the table; nothing has to be parsed.
    c.GetMappings();
    // The count runs on from the start of the test, so 2 means exactly one more build after the
    // reset.
    EXPECT_EQ(Counting::s_addMappingsCalls, 2);
}

TEST_F(RecordModelTest, DocumentKeysComeFirst) {
    Sink record;
    const auto& keys = record.GetMappings().GetKeys();
    // Guards the range of five keys and the look-up at index 5 below, which would run past the end
    // of a shorter list.
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5), ServerObjectDocument::DocumentKeys());
    // The first key after the five document keys, and so the first that Sink adds itself. The base
    // class must therefore add its mappings before the derived one.
    EXPECT_EQ(keys[5], "text");
    // Part derives from the base directly and has its own keys only.
    EXPECT_EQ(*ServerObjectMappings::GetKeys(typeid(Part)), (std::vector<std::string>{"code", "amount", "secret"}));
}

TEST_F(RecordModelTest, MappingsDescribeTheirFieldKinds) {
    // The temporary Sink is gone after this statement. The reference stays usable because the
    // table is held by the registry and not by the record that caused it to be built.
    const auto& table = Sink().GetMappings();
    struct KindCase {
        const char* key;
        FieldKind kind;
        // The kind of an array's elements or a map's values. None for kinds that contain nothing
        // else, and then the element check is skipped.
        std::optional<FieldKind> element;
    };
    for (const KindCase& c : std::vector<KindCase>{{"text", FieldKind::Text, {}},
                                                   {"flag", FieldKind::Bool, {}},
                                                   {"count", FieldKind::Int, {}},
                                                   {"big", FieldKind::Long, {}},
                                                   {"ratio", FieldKind::Float, {}},
                                                   {"raw", FieldKind::Json, {}},
                                                   {"part", FieldKind::Record, {}},
                                                   {"names", FieldKind::Array, FieldKind::Text},
                                                   {"parts", FieldKind::Array, FieldKind::Record},
                                                   {"grid", FieldKind::Array, FieldKind::Array},
                                                   {"balances", FieldKind::Map, FieldKind::Int},
                                                   {"parts_by_code", FieldKind::Map, FieldKind::Record},
                                                   {"nested", FieldKind::Map, FieldKind::Map}}) {
        SCOPED_TRACE(c.key);
        const auto* entry = table.GetValue(c.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetKind(), c.kind);
        if (c.element) {
            ASSERT_NE(entry->GetType().element, nullptr);
            EXPECT_EQ(entry->GetType().element->kind, *c.element);
        }
    }
    // For a record kind the type also names the class, which is directly on the type for a nested
    // record and on the element type for an array of records.
    EXPECT_EQ(*table.GetValue("part")->GetType().recordClass, typeid(Part));
    EXPECT_EQ(*table.GetValue("parts")->GetType().element->recordClass, typeid(Part));
    // Element types are chained, one link per level. The grid is an array of arrays of integers,
    // so two steps lead to Int.
    EXPECT_EQ(table.GetValue("grid")->GetType().element->element->kind, FieldKind::Int);
    // GetValue looks up by JSON key and misses fields that have none. FindField goes by the
    // field's own name and finds them, which is the way to reach a field such as localOnly.
    EXPECT_EQ(table.GetValue("localOnly"), nullptr);
    ASSERT_NE(table.FindField("localOnly"), nullptr);
    EXPECT_FALSE(table.FindField("localOnly")->HasServerKey());
}

TEST_F(RecordModelTest, NestedRecordTablesAreBuiltWithTheOuterTable) {
    // Checks the starting point: without it the later look-up could succeed because of a table
    // that was there already.
    EXPECT_EQ(ServerObjectMappings::GetTable(typeid(Part)), nullptr);
    Sink().GetMappings();
    EXPECT_NE(ServerObjectMappings::GetTable(typeid(Part)), nullptr);
    // A class that nests itself builds one table without looping.
    Node().GetMappings();
    // The keys are "depth", "child" and "children", the last two of which hold Node again.
    // Building has to notice that the class is already being built, or it would never end.
    EXPECT_EQ(ServerObjectMappings::GetKeys(typeid(Node))->size(), 3u);
}

TEST_F(RecordModelTest, RegistryLookUps) {
    // Before a class has been used, the look-ups answer with null and do not build the table
    // themselves. Callers have to expect that.
    EXPECT_EQ(ServerObjectMappings::GetKeys(typeid(Sink)), nullptr);
    EXPECT_EQ(ServerObjectMappings::GetValue(typeid(Sink), "text"), nullptr);
    Sink().GetMappings();
    ASSERT_NE(ServerObjectMappings::GetValue(typeid(Sink), "text"), nullptr);
    EXPECT_EQ(ServerObjectMappings::GetValue(typeid(Sink), "nope"), nullptr);
    EXPECT_TRUE(ServerObjectMappings::GetUploadable(typeid(Sink), "part"));
    EXPECT_FALSE(ServerObjectMappings::GetUploadable(typeid(Sink), "text"));
    // An unknown key counts as not uploadable, so there is no need to check first whether it
    // exists.
    EXPECT_FALSE(ServerObjectMappings::GetUploadable(typeid(Sink), "nope"));
    // The result tells whether a new table was made. Sink has one already, so the answer is false.
    // The int below has none, so it gets an empty table, whose key list is empty but not null.
    EXPECT_FALSE(ServerObjectMappings::CreateNewType(typeid(Sink)));
    EXPECT_TRUE(ServerObjectMappings::CreateNewType(typeid(int)));
    EXPECT_TRUE(ServerObjectMappings::GetKeys(typeid(int))->empty());
}

// Stray maps a member that belongs to another class. This is refused with an exception while the
// table is being built, and the class must be left without a table, so that later look-ups do not
// meet a half-built one.
TEST_F(RecordModelTest, MappingAFieldOfAnotherClassIsRefused) {
    Stray stray;
    EXPECT_THROW(stray.GetMappings(), std::logic_error);
    EXPECT_EQ(ServerObjectMappings::GetTable(typeid(Stray)), nullptr);
}

TEST_F(RecordModelTest, ParseResponseForKeysParsesOnlyTheGivenKeys) {
    Sink record;
    // The list decides what is parsed, not the answer. "big" is in the answer but not in the list
    // and stays 0, while "unknown" is in the list without a mapping and is passed over. The order
    // of the list does not have to match the mappings.
    record.ParseResponseForKeys(JsonTable{{"text", "t"}, {"count", 2}, {"big", 3}},
                                {"count", "unknown", "text"});
    EXPECT_EQ(record.text, "t");
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.big, 0);
}

// ---------------------------------------------------------------------------
// Documents

TEST_F(RecordModelTest, NewerDocumentRule) {
    struct NewerCase {
        const char* name;
        int64_t incoming;
        // Owned by the case, so the bare pointer given to IsNewer stays valid during the call. The
        // base type lets a case hold something that is no document.
        std::shared_ptr<ServerObjectBase> held;
        bool newer;
    };
    auto doc = [](int64_t updatedOn) {
        auto d = std::make_shared<Sink>();
        d->updatedOn = updatedOn;
        return d;
    };
    auto pinned = std::make_shared<Pinned>();
    // As low as it can usefully be: against an incoming 9 the update time alone would allow the
    // exchange, so the expected false can come only from the held record's refusal.
    pinned->updatedOn = 1;
    // Only a strictly later update wins. With 5 held, 6 replaces it and 5 does not, so receiving
    // the same document twice changes nothing. If nothing comparable is held, the incoming record
    // is taken.
    const std::vector<NewerCase> cases = {
        {"nothing held", 5, nullptr, true},
        {"held is no document", 5, std::make_shared<Part>(), true},
        {"later update", 6, doc(5), true},
        {"equal update", 5, doc(5), false},
        {"earlier update", 4, doc(5), false},
        {"held refuses to be replaced", 9, pinned, false},
    };
    for (const NewerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Sink incoming;
        incoming.updatedOn = c.incoming;
        EXPECT_EQ(incoming.IsNewer(c.held.get()), c.newer);
    }
    Part base;
    // Part is not a document and has no update time to compare, so the base rule applies and the
    // answer is true even against a held document.
    EXPECT_TRUE(base.IsNewer(doc(1).get()));
}

TEST_F(RecordModelTest, InitialiseMakesATemporaryRecord) {
    // The type name is taken from the factory, so the class has to be registered before Initialise
    // is called.
    ServerObjectFactory::RegisterType<Sink>("sink");
    Sink registered;
    registered.Initialise("tmp1");
    EXPECT_TRUE(registered.isTempObject);
    EXPECT_EQ(registered.objectID, "tmp1");
    EXPECT_EQ(registered.objectType, "sink");

    Pinned unregistered;
    // A value is put in beforehand so that the check below can tell clearing from leaving alone:
    // for an unregistered class Initialise sets the type to none and does not keep the old one.
    unregistered.objectType = "old";
    unregistered.Initialise("tmp2");
    EXPECT_TRUE(unregistered.isTempObject);
    EXPECT_FALSE(unregistered.objectType.has_value());
}

// ---------------------------------------------------------------------------
// Deep and wide nesting

TEST_F(RecordModelTest, DeepAndWideNesting) {
    // Parsing, storing, loading and cloning all follow this chain to its end, so the depth tests
    // each of them on deeply nested records.
    constexpr int DEPTH = 500;
    // The chain is built from the inside out. It starts with the deepest table, depth 499, and
    // each turn wraps what exists so far in a table one level higher, until depth 0 is outermost.
    JsonTable chain{{"depth", DEPTH - 1}};
    for (int depth = DEPTH - 2; depth >= 0; --depth) {
        JsonTable outer;
        outer.Set("depth", depth);
        // Moved, so that the growing chain is not copied at each level. The next line gives chain
        // a new value before it is used again.
        outer.Set("child", std::move(chain));
        chain = std::move(outer);
    }
    JsonList wide;
    // Multiples of 3 from 0 to 999 become null. That is 334 of the 1000 elements, which leaves 666
    // objects.
    for (int i = 0; i < 1000; ++i) wide.push_back(i % 3 == 0 ? JsonValue() : Obj({{"depth", i}}));
    // Added after the loop, when chain is the outermost table, so only the root has the wide list.
    chain.Set("children", JsonValue(std::move(wide)));

    Node root;
    root.ParseResponse(chain, true);
    int seen = 0;
    // Walks down until a node has no child. The depth of each node must equal the number of nodes
    // seen before it, which would reveal a lost or swapped level.
    for (const Node* node = &root; node; node = node->child.get()) {
        EXPECT_EQ(node->depth, seen);
        ++seen;
    }
    EXPECT_EQ(seen, DEPTH);
    ASSERT_TRUE(root.children.has_value());
    ASSERT_EQ(root.children->size(), 666u);
    // The element 999 is a multiple of 3 and was null, so the last record kept is 998.
    EXPECT_EQ(root.children->back()->depth, 998);

    // The stored form reads back into the same tree.
    Node loaded;
    const JsonTable stored = root.GenerateStoredTable();
    loaded.LoadStoredTable(stored);
    EXPECT_EQ(loaded.GenerateStoredTable(), stored);
    int loadedDepth = 0;
    for (const Node* node = &loaded; node; node = node->child.get()) ++loadedDepth;
    // The stored form writes the missing child of the deepest node as none, so the loaded chain
    // ends at the same node and has no extra level.
    EXPECT_EQ(loadedDepth, DEPTH);
    EXPECT_EQ(loaded.children->size(), 666u);

    // The full form writes a none nested record as an empty object, so a
    // copy through it ends in one more, empty, record.
    Node copy;
    copy.Clone(root);
    int copyDepth = 0;
    for (const Node* node = &copy; node; node = node->child.get()) ++copyDepth;
    // The deepest node writes its missing child as an empty object, and parsing that makes a
    // record. It has no "child" key of its own, so the chain stops there, at 501 nodes instead of
    // 500.
    EXPECT_EQ(copyDepth, DEPTH + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The queue item a record depends on

TEST_F(RecordModelTest, AQueueItemFollowsCopiesAndMovesAndGoesWithItsRecord) {
    auto item = std::make_shared<SVServer::Server::QueueItem>();
    // Watches the item without keeping it alive, so the test can see at the end whether any owner
    // is left.
    const std::weak_ptr<SVServer::Server::QueueItem> watch = item;
    {
        Part first;
        EXPECT_EQ(first.QueueItemDependancy(), nullptr);
        first.SetQueueItemDependancy(item);
        // The copy must come before the move below, because moving takes the item out of first.
        Part copy(first);
        Part moved(std::move(first));
        EXPECT_EQ(copy.QueueItemDependancy(), item);
        EXPECT_EQ(moved.QueueItemDependancy(), item);
        EXPECT_EQ(first.QueueItemDependancy(), nullptr);  // NOLINT(bugprone-use-after-move): a move takes the item

        Part assigned;
        assigned = copy;
        EXPECT_EQ(assigned.QueueItemDependancy(), item);
        Part moveAssigned;
        moveAssigned = std::move(assigned);
        EXPECT_EQ(moveAssigned.QueueItemDependancy(), item);
        EXPECT_EQ(assigned.QueueItemDependancy(), nullptr);  // NOLINT(bugprone-use-after-move)

        // Each record has its own hold on the item. Clearing it in the copy must not affect the
        // others, which the next checks confirm, and the same goes for giving one of them a
        // different item.
        copy.SetQueueItemDependancy(nullptr);
        EXPECT_EQ(copy.QueueItemDependancy(), nullptr);
        EXPECT_EQ(moved.QueueItemDependancy(), item);
        auto other = std::make_shared<SVServer::Server::QueueItem>();
        moved.SetQueueItemDependancy(other);
        EXPECT_EQ(moved.QueueItemDependancy(), other);
        EXPECT_EQ(moveAssigned.QueueItemDependancy(), item);
    }
    // The records went out of scope with the block above, so this is the last known owner. If the
    // item is still alive after the reset, a copy, a move or an assignment has left a hold behind.
    item.reset();
    EXPECT_TRUE(watch.expired()) << "a dropped record keeps no queue item alive";
}
