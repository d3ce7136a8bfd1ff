/*
 * Pins down what the backend JSON decoder and encoder accept, refuse and write, using literal
 * texts and exact expected results. TryJsonDecode serves where success must be told apart from the
 * value; JsonDecode serves where the value is enough, since a failed decode gives none in both.
 * JsonEncode answers an optional, which is empty when a value cannot be written. The tests share
 * no state, but the last one runs both directions from several threads on the same text and value.
 */
#include "backend/model/json.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonUnsupported;
using SVCore::Utils::JsonValue;
using Kind = JsonValue::Kind;

struct BackendNumberCase {
    const char* text;
    Kind kind;  // kind when it decodes
    // Compared exactly after widening to double, so a fraction is written as the float it becomes:
    // "-2e-2" expects -0.02f, not -0.02.
    double value;
    bool ok;
};

class BackendNumberRead : public ::testing::TestWithParam<BackendNumberCase> {};

TEST_P(BackendNumberRead, KindValueOrNone) {
    const auto& c = GetParam();
    auto r = JSON::TryJsonDecode(c.text);
    EXPECT_EQ(r.success, c.ok) << c.text;
    if (!c.ok) {
        EXPECT_TRUE(r.value.IsNone()) << c.text;  // any failure answers none
        return;
    }
    ASSERT_EQ(r.value.GetKind(), c.kind) << c.text;
    EXPECT_EQ(*r.value.ToDouble(), c.value) << c.text;
}

// The kind follows the spelling, not just the value: "000000000001" is a Long though it is 1, and
// "-2147483648" is a Long though it fits 32 bits. An upper-case E is accepted after a point
// ("1.5E3") but not alone ("1E3"). In failing rows the kind and value are never checked.
INSTANTIATE_TEST_SUITE_P(
    Table, BackendNumberRead,
    ::testing::Values(BackendNumberCase{"123456789", Kind::Int, 123456789, true},
                      BackendNumberCase{"2147483647", Kind::Int, 2147483647, true},
                      BackendNumberCase{"4000000000", Kind::Long, 4000000000.0, true},
                      BackendNumberCase{"-2147483648", Kind::Long, -2147483648.0, true},
                      BackendNumberCase{"000000000001", Kind::Long, 1, true},
                      BackendNumberCase{"1700000000123", Kind::Long, 1700000000123.0, true},
                      BackendNumberCase{"1.5", Kind::Float, 1.5, true},
                      BackendNumberCase{"1e3", Kind::Float, 1000, true},
                      BackendNumberCase{"-2e-2", Kind::Float, -0.02f, true},
                      BackendNumberCase{"1.5E3", Kind::Float, 1500, true},
                      BackendNumberCase{"1E3", Kind::Int, 0, false},
                      BackendNumberCase{"1e", Kind::Float, 0, false},
                      BackendNumberCase{"1.5-", Kind::Float, 0, false},  // no trailing sign here
                      BackendNumberCase{"99999999999999999999", Kind::Long, 0, false}));

TEST(BackendJson, SameStructureRulesAsCore) {
    auto v = JSON::JsonDecode(R"({"a":1,,"b":2,})");
    ASSERT_TRUE(v.IsTable());
    // The empty slot between the two commas and the one before the brace add no entry.
    EXPECT_EQ(v.AsTable().Size(), 2u);
    EXPECT_EQ(JSON::JsonDecode(R"("\u00e9")").AsString(), "\xC3\xA9");
    EXPECT_EQ(JSON::JsonEncode(JsonValue("\xC3\xA9")), R"("\u00e9")");
    EXPECT_TRUE(JSON::JsonDecode("").IsNone());
    // The text stops inside the array, and the elements already read are dropped rather than
    // returned as a partial table.
    EXPECT_TRUE(JSON::JsonDecode(R"({"a":[1,2)").IsNone());
}

TEST(BackendJson, StringsEndingNearTheTextEndReadWhateverTheBlanksAround) {
    const std::vector<std::pair<std::string, JsonValue>> cases = {
        {R"({"c":"#f00"})", JsonTable{{"c", "#f00"}}},
        {R"(["ab","#1"])", JsonList{"ab", "#1"}},
        {R"({"p":"\\]"})", JsonTable{{"p", "\\]"}}},
    };
    for (const auto& [json, value] : cases) {
        // Zero to eight blanks on both sides give 81 placements per text, shifting where the
        // string starts and how far its closing quote lies from the end.
        for (std::size_t before = 0; before <= 8; ++before) {
            for (std::size_t after = 0; after <= 8; ++after) {
                const std::string text = std::string(before, '\n') + json + std::string(after, '\t');
                EXPECT_EQ(JSON::JsonDecode(text), value) << json << " " << before << "/" << after;
            }
        }
    }
}

TEST(BackendJson, EncodesCompactWithExactNumbers) {
    JsonTable t{{"a", JsonList{int32_t{1}, int32_t{2}}}};
    EXPECT_EQ(JSON::JsonEncode(JsonValue(t)), R"({"a":[1, 2]})");
    JsonTable n{{"time", int64_t{1700000000123}}, {"f", 0.1f}, {"two", 2.0f}, {"big", 1e15}};
    // 0.1f is written as its widened value to 15 significant digits, enough to read back as the
    // same float below. Entries keep the order they were listed in.
    EXPECT_EQ(JSON::JsonEncode(JsonValue(n)), R"({"time":1700000000123, "f":0.100000001490116, "two":2, "big":1.0E+15})");
    n.Erase("big");  // "1E+15" has no "." and an upper-case "E": it does not read back
    auto back = JSON::JsonDecode(*JSON::JsonEncode(JsonValue(n)));
    ASSERT_TRUE(back.IsTable());
    EXPECT_EQ(MemberOf(back.AsTable(), "time").AsLong(), 1700000000123);
    EXPECT_EQ(MemberOf(back.AsTable(), "f").AsFloat(), 0.1f);
}

TEST(BackendJson, UnsupportedValueEncodesToNone) {
    JsonTable t{{"kind", JsonUnsupported{"RequestType"}}};
    // One unsupported member fails the whole table; no text with the member left out is produced.
    EXPECT_FALSE(JSON::JsonEncode(JsonValue(t)).has_value());
}

// 512 nested arrays decode and 513 do not, even though both texts are balanced.
TEST(BackendJson, DepthCapAndHostileInput) {
    std::string ok(512, '['), deep(513, '[');
    ok += std::string(512, ']');
    deep += std::string(513, ']');
    EXPECT_TRUE(JSON::TryJsonDecode(ok).success);
    EXPECT_FALSE(JSON::TryJsonDecode(deep).success);
    EXPECT_TRUE(JSON::JsonDecode(std::string(1 << 20, '{')).IsNone());
}

TEST(BackendJson, ConcurrentDecodesDoNotInterfere) {
    const std::string text = R"({"resources":{"a":{"object_id":"x1","n":[1,2.5,1e2,"\ud83d\ude00"]}},"code":200})";
    const JsonValue expected = JSON::JsonDecode(text);
    ASSERT_TRUE(expected.IsTable());
    std::vector<std::thread> threads;
    // One slot per thread, so the counters need no lock; they are read only after the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                if (JSON::JsonDecode(text) != expected || JSON::JsonEncode(expected) != JSON::JsonEncode(expected))
                    ++mismatches[static_cast<std::size_t>(t)];
        });
    for (auto& th : threads) th.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
}
