/*
 * Checks the JSON text, table, list and value types through what a caller can observe: size,
 * order, equality, lookup, and what copies and moves leave behind. Inputs sit on both sides of the
 * points where storage changes form, such as the 6-byte text, the 16-member table and the 56-bit
 * integer. The table and list tests apply the same random edits to the type and to a standard
 * container, then compare the two. Seeds are fixed so that a failure can be repeated, and the
 * tests share no state.
 */
#include "core/json/json_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/json/json_codec.h"
#include "core/json/json_tree_builder.h"
#include "tests/support/json_member_of.h"
#include "tests/support/json_print.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonList;
using SVCore::Utils::JsonString;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

namespace {

// The letters repeat after 26, so Text(28) runs from a to z and ends in "ab". With the default
// first letter it yields no '#', which a caller can therefore use as a byte that surely differs.
std::string Text(std::size_t n, char first = 'a') {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i % 26));
    return s;
}

}  // namespace

// Texts change form at 6 bytes (inside the word / own block): every way of
// making one reads back the same bytes, NUL-terminated, on both sides of it.
TEST(JsonString, SameBytesAcrossTheInlineLimit) {
    for (std::size_t n : {0, 1, 5, 6, 7, 8, 14, 15, 16, 17, 31, 100}) {
        SCOPED_TRACE(n);
        const std::string s = Text(n);
        const JsonString made(s);
        EXPECT_EQ(made.size(), n);
        EXPECT_EQ(made, s);
        EXPECT_EQ(made.c_str()[n], '\0');
        // Growing byte by byte takes one object through each size up to n, so above 6 bytes it
        // changes form midway.
        JsonString appended;
        for (char c : s) appended.push_back(c);
        EXPECT_EQ(appended, made);
        // Appending several bytes can cross the limit in one step: n = 7 starts with 3 bytes
        // inline and adds 4, while n = 6 makes 3 + 3 and still fits.
        JsonString halves(s.substr(0, n / 2));
        halves += std::string_view(s).substr(n / 2);
        EXPECT_EQ(halves, made);
        JsonString copy = made;
        JsonString moved = std::move(copy);
        EXPECT_EQ(moved, made);
        EXPECT_TRUE(copy.empty());  // a moved-from text is empty
        // This pair differs in length and the next in the last byte alone, so equality cannot rest
        // on just one of them. An empty text has no last byte to change, hence the guard.
        EXPECT_NE(made, JsonString(s + "x"));
        if (n > 0) {
            EXPECT_NE(made, JsonString(s.substr(0, n - 1) + "#"));
        }
        const std::string back = made;
        EXPECT_EQ(back, s);
    }
    // Ten bytes are already past the inline limit, and the appends make 20 and 40. The view points
    // into the block being grown, so its bytes must be read before that block is released.
    JsonString self("0123456789");
    self += self.View();  // appends its own bytes
    EXPECT_EQ(self, "01234567890123456789");
    self += self.View();
    EXPECT_EQ(self, "0123456789012345678901234567890123456789");
}

TEST(JsonString, ReadsLikeAStandardText) {
    const JsonString s("level_complete");
    const std::string prefix = "event." + s;
    EXPECT_EQ(prefix, "event.level_complete");
    EXPECT_EQ(s + "_count", "level_complete_count");
    EXPECT_EQ(s.find("complete"), 6u);
    EXPECT_EQ(s.substr(6), "complete");
    EXPECT_TRUE(s.starts_with("level"));
    EXPECT_LT(JsonString("abc"), JsonString("abd"));
    const bool useKey = true;
    const std::string chosen = useKey ? s : std::string("none");  // a choice between the two is a std::string
    EXPECT_EQ(chosen, "level_complete");
}

// Random edits of a table against a plain vector of pairs: order of first
// insertion, replacement in place, erase, and lookups before and after the
// table grows its index (more than 16 members) and drops it again.
TEST(JsonTable, AgreesWithAPlainListOfPairsUnderRandomEdits) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        JsonTable table;
        std::vector<std::pair<std::string, int>> model;
        // Two prefixes give at most 2 * keySpace keys: 8 in round 0, which stays under the index
        // limit, and 122 in round 19, where keySpace is 61.
        const int keySpace = 4 + round * 3;
        for (int step = 0; step < 400; ++step) {
            const std::string key = (rng() % 3 ? "k" : "a_long_key_beyond_the_inline_limit_") + std::to_string(rng() % keySpace);
            const int value = static_cast<int>(rng() % 1000);
            // Looked up before the edit, because whether the key was present decides both the
            // model's edit and the result Erase must give.
            auto it = std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == key; });
            switch (rng() % 4) {
                case 0:
                case 1:
                    table.Set(key, value);
                    if (it != model.end()) it->second = value;
                    else model.emplace_back(key, value);
                    break;
                case 2:
                    EXPECT_EQ(table.Erase(key), it != model.end());
                    if (it != model.end()) model.erase(it);
                    break;
                default:
                    table[key] = value;
                    if (it != model.end()) it->second = value;
                    else model.emplace_back(key, value);
                    break;
            }
            // Stops at the first step that disagrees, and keeps the walk below from indexing past
            // the end of the model.
            ASSERT_EQ(table.Size(), model.size());
        }
        std::size_t i = 0;
        // Erasing from the vector keeps the rest in order, so the table must too; a key erased and
        // then set again belongs at the end.
        for (const auto& [key, value] : table) {
            EXPECT_EQ(key, model[i].first);
            EXPECT_EQ(value, JsonValue(model[i].second));
            ++i;
        }
        for (const auto& [key, value] : model) {
            const JsonValue* found = table.Find(key);
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(found->AsInt(), value);
        }
        EXPECT_EQ(table.Find("missing"), nullptr);
        // The copy is searched as well as compared, since equal members alone do not prove that
        // lookups in it work.
        const JsonTable copy = table;
        EXPECT_EQ(copy, table);
        for (const auto& [key, value] : model) EXPECT_TRUE(copy.Contains(key)) << key;
    }
}

TEST(JsonTable, LaterDuplicatesReplaceEarlierValuesInPlace) {
    // n + 2 members go in and n remain. At n = 16 the 18 written pass the index limit but the
    // distinct keys do not; at n = 17 both do.
    for (std::size_t n : {3, 16, 17, 40}) {
        SCOPED_TRACE(n);
        std::vector<JsonTable::Member> members;
        for (std::size_t i = 0; i < n; ++i) members.emplace_back("key_number_" + std::to_string(i), int32_t(i));
        // The duplicates come in the opposite order to the originals, so a table that moved a
        // replaced member to the end would fail the begin() checks.
        members.emplace_back("key_number_1", "again");
        members.emplace_back("key_number_0", JsonTable{{"inner", true}});
        const JsonTable table = JsonTable::FromMembers(members);
        ASSERT_EQ(table.Size(), n);
        EXPECT_EQ(table.begin()->first, "key_number_0");
        EXPECT_EQ(table.begin()->second, JsonValue(JsonTable{{"inner", true}}));
        EXPECT_EQ(MemberOf(table, "key_number_1"), JsonValue("again"));
        // n is at least 3, so the last key is neither of the two replaced and must keep its first
        // value.
        EXPECT_EQ(MemberOf(table, "key_number_" + std::to_string(n - 1)), JsonValue(int32_t(n - 1)));
    }
}

// A table whose repeated keys leave fewer members than it was made for (and
// than the size a key index starts at) copies, grows and shrinks soundly,
// built from members, decoded on the heap or decoded in an arena.
TEST(JsonTable, RepeatedKeysLeaveASmallerTableThatCopiesAndGrows) {
    for (std::size_t written : {17, 20, 40}) {
        for (std::size_t distinct : {1, 5, 16, 17}) {
            // Keeping distinct within written also keeps the unsigned written - 1 - k below from
            // wrapping around.
            if (distinct > written) continue;
            SCOPED_TRACE(std::to_string(written) + " members, " + std::to_string(distinct) + " keys");
            std::vector<JsonTable::Member> members;
            std::string text = "{";
            for (std::size_t i = 0; i < written; ++i) {
                const std::string key = "key_" + std::to_string(i % distinct);
                members.emplace_back(key, int32_t(i));
                text += (i ? ",\"" : "\"") + key + "\":" + std::to_string(i);
            }
            text += "}";
            // Trailing spaces mean nothing in JSON but bring the text to ARENA_MIN_TEXT or more,
            // so the same members are decoded in an arena.
            const std::string padded = text + std::string(SVCore::Utils::JsonTreeBuilder::ARENA_MIN_TEXT, ' ');
            JsonValue made(JsonTable::FromMembers(members));
            for (const std::string& source : {text, padded}) {
                auto decoded = SVCore::Utils::JsonCodec::Decode(source, SVCore::Utils::JsonReadRules{});
                ASSERT_TRUE(decoded.success);
                EXPECT_EQ(decoded.value, made);
            }
            JsonValue table = SVCore::Utils::JsonCodec::Decode(padded, SVCore::Utils::JsonReadRules{}).value;
            ASSERT_EQ(table.AsTable().Size(), distinct);
            for (std::size_t k = 0; k < distinct; ++k) {
                // Adds whole rounds of distinct to k while the index stays below written. For
                // written = 20, distinct = 5 and k = 2, 17 / 5 gives 3 rounds and 2 + 15 = 17; the
                // next index, 22, was not written.
                const std::size_t last = k + (written - 1 - k) / distinct * distinct;  // the key's last value
                EXPECT_EQ(MemberOf(table.AsTable(), "key_" + std::to_string(k)), JsonValue(int32_t(last)));
            }
            JsonValue copy = table;
            EXPECT_EQ(copy, table);
            // Each table gets the same edits: 30 keys added, then the 15 even ones erased. With
            // distinct = 1 the size goes from 1 to 31 and back to 16, crossing the index limit on
            // the way up.
            for (JsonValue* t : {&table, &copy, &made}) {
                for (std::size_t k = 0; k < 30; ++k) t->AsTable().Set("more_" + std::to_string(k), int32_t(k));
                for (std::size_t k = 0; k < 30; k += 2) EXPECT_TRUE(t->AsTable().Erase("more_" + std::to_string(k)));
                EXPECT_EQ(t->AsTable().Size(), distinct + 15);
                EXPECT_EQ(MemberOf(t->AsTable(), "more_29"), JsonValue(int32_t(29)));
                EXPECT_EQ(t->AsTable().Find("more_28"), nullptr);
            }
            EXPECT_EQ(copy, table);
            EXPECT_EQ(made, table);
        }
    }
}

// List edits against std::vector, including appending one of the list's own
// elements while the list has to grow.
TEST(JsonList, AgreesWithAVectorUnderEdits) {
    std::mt19937 rng(5);
    JsonList list;
    std::vector<JsonValue> model;
    for (int step = 0; step < 2000; ++step) {
        // Includes size() itself, because inserting at the end is valid. Indexing and erasing draw
        // below size() and so need a non-empty list, as a remainder by zero is undefined.
        const auto pick = [&] { return rng() % (model.size() + 1); };
        switch (rng() % 6) {
            case 0: {
                // Lengths 0 to 23 mix inline texts with ones in their own block, so later edits
                // shift both forms.
                JsonValue v(Text(rng() % 24));
                list.push_back(v);
                model.push_back(v);
                break;
            }
            case 1:
                if (!model.empty()) {
                    const std::size_t i = rng() % model.size();
                    list.push_back(list[i]);  // may reallocate under its argument
                    model.push_back(model[i]);
                }
                break;
            case 2: {
                const std::size_t at = pick();
                list.insert(list.begin() + at, JsonValue(int32_t(step)));
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), JsonValue(int32_t(step)));
                break;
            }
            case 3:
                if (!model.empty()) {
                    const std::size_t at = rng() % model.size();
                    // Cut to what is left after at: with size 5 and at = 4, a draw of 2 becomes 1.
                    // A count of 0 checks that an empty range changes nothing.
                    const std::size_t count = std::min<std::size_t>(rng() % 3, model.size() - at);
                    list.erase(list.begin() + at, list.begin() + at + count);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                                model.begin() + static_cast<std::ptrdiff_t>(at + count));
                }
                break;
            case 4:
                list.emplace_back(JsonList{int32_t(step), "x"});
                model.emplace_back(JsonList{int32_t(step), "x"});
                break;
            default:
                // Shrinking drops many elements at once and keeps the size bounded, so growth from
                // a small list happens again and again.
                if (model.size() > 50) {
                    list.resize(10);
                    model.resize(10);
                }
                break;
        }
        ASSERT_EQ(list.size(), model.size());
    }
    for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i], model[i]) << i;
    const JsonList copy = list;
    EXPECT_EQ(copy, list);
    EXPECT_THROW(list.at(list.size()), std::out_of_range);
}

// A node is one word whatever it holds; moving one takes it and leaves none.
TEST(JsonValue, MovesLeaveNoneAndCopiesAreDeep) {
    // Includes both forms of a kind where it has two: 1 << 40 fits the word and 1 << 60 is boxed,
    // "short" is inline and Text(40) is not.
    const JsonValue values[] = {JsonValue(),
                                JsonValue(true),
                                JsonValue(int32_t{-7}),
                                JsonValue(int64_t{1} << 40),
                                JsonValue(int64_t{1} << 60),
                                JsonValue(1.5f),
                                JsonValue(2.25),
                                JsonValue("short"),
                                JsonValue(Text(40)),
                                JsonValue(JsonList{int32_t{1}, Text(30)}),
                                JsonValue(JsonTable{{"k", Text(20)}}),
                                JsonValue(SVCore::Utils::JsonUnsupported{"Enum"})};
    for (const JsonValue& v : values) {
        SCOPED_TRACE(static_cast<int>(v.GetKind()));
        JsonValue copy = v;
        EXPECT_EQ(copy, v);
        JsonValue moved = std::move(copy);
        EXPECT_EQ(moved, v);
        EXPECT_TRUE(copy.IsNone());
        // Starts as an integer, so for most rows the assignment has to replace a value of another
        // kind.
        JsonValue assigned(int32_t{3});
        assigned = moved;
        EXPECT_EQ(assigned, v);
        // If assigned shared its list or table with v, this edit would change both and the
        // EXPECT_NE below would fail.
        if (JsonList* l = assigned.GetList()) l->push_back(JsonValue("more"));
        if (JsonTable* t = assigned.GetTable()) t->Set("more", true);
        if (v.IsList() || v.IsTable()) {
            EXPECT_NE(assigned, v);
        }
    }
    // Access is strict about kind: a number is not turned into text, and "1" is not parsed as a
    // number.
    EXPECT_THROW(JsonValue(int32_t{1}).AsString(), std::bad_variant_access);
    EXPECT_THROW(JsonValue("1").AsInt(), std::bad_variant_access);
}

// 64-bit integers are kept in the word up to 56 bits and boxed beyond: the
// value, its kind and its text are the same on both sides of that limit.
TEST(JsonValue, LongsKeepValueAndKindAcrossTheInlineLimit) {
    // A signed 56-bit integer runs from -2^55 to 2^55 - 1, so LIMIT - 1 and -LIMIT are the last
    // values kept in the word, and LIMIT and -LIMIT - 1 the first ones boxed.
    constexpr int64_t LIMIT = int64_t{1} << 55;
    for (int64_t l : {int64_t{0}, int64_t{-1}, int64_t{1}, LIMIT - 1, LIMIT, LIMIT + 1, -LIMIT, -LIMIT - 1, -LIMIT + 1,
                      INT64_MAX, INT64_MIN, int64_t{1} << 62, -(int64_t{1} << 62)}) {
        SCOPED_TRACE(l);
        const JsonValue v(l);
        EXPECT_TRUE(v.IsLong());
        EXPECT_EQ(v.AsLong(), l);
        JsonValue copy = v;
        EXPECT_EQ(copy.AsLong(), l);
        EXPECT_EQ(copy, v);
        // Flipping the lowest bit gives a different value without overflow, even at INT64_MAX,
        // where l + 1 would be undefined.
        EXPECT_NE(JsonValue(l ^ 1), v);
        EXPECT_EQ(v.ToDouble(), static_cast<double>(l));
        const JsonValue moved = std::move(copy);
        EXPECT_EQ(moved.AsLong(), l);
        EXPECT_TRUE(copy.IsNone());
    }
    // Compared by bits because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
    // comparison.
    for (float f : {0.0f, -0.0f, 1.5f, -3.25e-7f, 3.4e38f}) {
        const JsonValue v(f);
        EXPECT_EQ(std::bit_cast<uint32_t>(v.AsFloat()), std::bit_cast<uint32_t>(f));
    }
    for (int32_t i : {0, -1, INT32_MAX, INT32_MIN}) EXPECT_EQ(JsonValue(i).AsInt(), i);
    for (double d : {0.0, -2.5, 1e300, -1e-300}) EXPECT_EQ(JsonValue(d).AsDouble(), d);
}
