// The builder of decoded trees: a key met again in a document is one shared
// text, and a table tells a repeated key by its word only while every key made
// since its first is the one every equal key gets. Builders on one thread keep
// apart, however their lifetimes nest, and the sharing table stays bounded.

#include "core/json/json_tree_builder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "backend/model/json.h"
#include "core/json/json_serializer.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonDecodeResult;
using SVCore::Utils::JsonMember;
using SVCore::Utils::JsonSerializer;
using SVCore::Utils::JsonString;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonTreeBuilder;
using TestSupport::AllocationCounter;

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
        {"the largest table", std::size_t{1} << 22},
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
// a table holding such a key compares keys by their bytes, and a key given
// twice in a small table is still one member.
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

// The sharing table is bounded and the thread keeps it between builds: a
// builder for a document of 64 MiB shares its texts in the table a small
// document uses, so it allocates no more than that one for the same work
// (it once sized a table of its own to the document, and dropped it after).
TEST(JsonTreeBuilder, SharingTableStaysBoundedForALargeDocument) {
    if (!AllocationCounter::Present()) GTEST_SKIP() << "allocation hooks need a sanitizer build";
    ASSERT_TRUE(AllocationCounter::Install());
    constexpr std::size_t LARGE = std::size_t{1} << 26;
    auto build = [](std::size_t textBytes) {
        JsonTreeBuilder builder(textBytes);
        JsonMember members[] = {{builder.Key("shared_key_one"), 1}, {builder.Key("shared_key_two"), 2}};
        const JsonTable table = builder.Table(members);
        EXPECT_EQ(table.Size(), 2u);
    };
    build(LARGE);  // the thread's table at its largest, and once more at a small size
    build(JsonTreeBuilder::ARENA_MIN_TEXT);
    const long small = AllocationCounter::During([&] { build(JsonTreeBuilder::ARENA_MIN_TEXT); });
    const long large = AllocationCounter::During([&] { build(LARGE); });
    EXPECT_EQ(large, small);
}
