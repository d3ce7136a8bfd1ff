// The builder of decoded trees: a key met again in a document is one shared
// text, and a table tells a repeated key by its word only while every key of
// the document so far is the one every equal key gets. Builders on one thread
// keep apart, however their lifetimes nest.

#include "core/json/json_tree_builder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "backend/model/json.h"
#include "core/json/json_serializer.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonDecodeResult;
using SVCore::Utils::JsonMember;
using SVCore::Utils::JsonSerializer;
using SVCore::Utils::JsonString;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonTreeBuilder;

namespace {

constexpr std::string_view REPEATED = "repeated_key";

// Merges the key `REPEATED` given twice, with the values 1 and then 2.
JsonTable TableOfTheKeyTwice(JsonTreeBuilder& builder, JsonString earlier) {
    JsonMember members[] = {{std::move(earlier), 1}, {builder.Key(REPEATED), 2}};
    return builder.Table(members);
}

// A table whose key, given twice, was merged into one member holding the later value.
void ExpectMerged(const JsonTable& table) {
    ASSERT_EQ(table.Size(), 1u);
    ASSERT_NE(table.Find(REPEATED), nullptr);
    EXPECT_EQ(table.Find(REPEATED)->AsInt(), 2);
}

}  // namespace

// A second builder alive on the thread while the first is still building: the
// same size of sharing table (the second one's texts would take the first
// one's places in it) and a larger one (which would replace the table the
// first one reads).
TEST(JsonTreeBuilder, TwoBuildersAliveOnOneThreadKeepApart) {
    struct Case {
        const char* name;
        std::size_t secondBytes;
    };
    const Case cases[] = {
        {"same table size", JsonTreeBuilder::ARENA_MIN_TEXT},
        {"larger table than any a thread keeps", std::size_t{1} << 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonTable firstTable, secondTable;  // the trees outlive their builders, as decoded trees do
        {
            JsonTreeBuilder first(JsonTreeBuilder::ARENA_MIN_TEXT);
            JsonString earlier = first.Key(REPEATED);
            {
                JsonTreeBuilder second(c.secondBytes);
                secondTable = TableOfTheKeyTwice(second, second.Key(REPEATED));
            }
            firstTable = TableOfTheKeyTwice(first, std::move(earlier));
        }
        ExpectMerged(secondTable);
        ExpectMerged(firstTable);
    }
}

// A key whose place in the sharing table cannot be found (the slots it may take
// are full) is a text of its own, so equal keys no longer have equal words:
// from then on the document's tables compare keys by their bytes, and a key
// given twice in a small table is still one member.
TEST(JsonTreeBuilder, RepeatedKeysMergeOnceTheSharingTableIsFull) {
    // Far more distinct keys than the sharing table of any build on this
    // thread has slots, then a small table with a key given twice.
    std::string text = "[";
    char key[16];
    for (int i = 0; i < 40000; ++i) {
        std::snprintf(key, sizeof key, "key_%05d", i);
        text.append("{\"").append(key).append("\":0},");
    }
    text.append("{\"").append(REPEATED).append("\":1,\"other_key\":3,\"").append(REPEATED).append("\":2}]");
    ASSERT_GE(text.size(), JsonTreeBuilder::ARENA_MIN_TEXT);

    struct Front {
        const char* name;
        JsonDecodeResult (*decode)(std::string_view);
    };
    for (const Front& front : {Front{"core", &JsonSerializer::TryJsonDecode}, Front{"backend", &JSON::TryJsonDecode}}) {
        SCOPED_TRACE(front.name);
        const JsonDecodeResult r = front.decode(text);
        ASSERT_TRUE(r.success);
        const auto& list = r.value.AsList();
        ASSERT_EQ(list.size(), 40001u);
        const JsonTable& last = list.back().AsTable();
        ASSERT_EQ(last.Size(), 2u);
        EXPECT_EQ(std::string_view(last.begin()->first), REPEATED);
        EXPECT_EQ(last.begin()->second.AsInt(), 2);
        EXPECT_EQ(MemberOf(last, "other_key").AsInt(), 3);
    }
}
