#include "core/json/json_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/json/json_codec.h"
#include "core/json/json_tree_builder.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonArena;
using SVCore::Utils::JsonCodec;
using SVCore::Utils::JsonReadRules;
using SVCore::Utils::JsonTreeBuilder;
using SVCore::Utils::JsonValue;

namespace {

uintptr_t PageOf(const void* p) { return reinterpret_cast<uintptr_t>(p) / JsonArena::PAGE; }

// A document of `records` records that share their keys and some texts, like
// a back-end answer's list of objects.
std::string Records(int records) {
    std::string text = "{";
    for (int i = 0; i < records; ++i) {
        if (i) text += ", ";
        text += "\"r" + std::to_string(i) + "\":{\"object_id\":\"id-" + std::to_string(100000 + i) +
                "\", \"object_type\":\"vantrel_product\", \"description\":\"a text of more than forty bytes, record " +
                std::to_string(i) + "\", \"n\":" + std::to_string(i) + "}";
    }
    return text + "}";
}

JsonValue Decode(const std::string& text) {
    auto result = JsonCodec::Decode(text, JsonReadRules{});
    EXPECT_TRUE(result.success);
    return std::move(result.value);
}

}  // namespace

// Blocks of every size keep their bytes apart, never cross into the next page
// (each page begins with the arena's address) and lead back to their arena.
TEST(JsonArena, BlocksStayInTheirPageAndFindTheirArena) {
    JsonArena* arena = JsonArena::Create(10000);
    std::mt19937 rng(7);
    struct Block {
        unsigned char* p;
        std::size_t n;
        unsigned char fill;
    };
    std::vector<Block> blocks;
    for (int i = 0; i < 3000; ++i) {
        const std::size_t n = i % 97 == 0 ? 4000 + rng() % 20000 : 1 + rng() % 600;
        auto* p = static_cast<unsigned char*>(arena->Allocate(n));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(JsonArena::OwnerOf(p), arena);
        if (n <= JsonArena::PAGE - 64) {
            EXPECT_EQ(PageOf(p), PageOf(p + n - 1)) << n;
        }
        const auto fill = static_cast<unsigned char>(i);
        std::memset(p, fill, n);
        blocks.push_back({p, n, fill});
    }
    for (const Block& b : blocks)
        for (std::size_t k = 0; k < b.n; ++k) ASSERT_EQ(b.p[k], b.fill);
    EXPECT_GE(arena->HeldBytes(), 3000u * 300u);
    arena->Adopt(0);  // nobody refers to it: freed (the leak check sees it otherwise)
}

TEST(JsonArena, TheLastReferenceFreesIt) {
    JsonArena* arena = JsonArena::Create();
    void* block = arena->Allocate(24);
    arena->Adopt(2);
    arena->AddReference();
    arena->Release();
    arena->Release();
    std::memset(block, 1, 24);  // still held by one reference
    arena->Release();
}

// Within one decoded document a text met again is stored once; texts longer
// than the sharing limit, texts of small documents and texts of two documents
// are stored apart. A shared text changed in one place changes nowhere else.
TEST(JsonArena, DecodedTextsAreSharedWithinOneDocumentOnly) {
    const std::string text = Records(80);
    ASSERT_GE(text.size(), JsonTreeBuilder::ARENA_MIN_TEXT);
    JsonValue first = Decode(text);
    JsonValue second = Decode(text);
    auto& r0 = first.AsTable()["r0"].AsTable();
    auto& r1 = first.AsTable()["r1"].AsTable();
    const char* type = r0["object_type"].AsString().data();
    EXPECT_EQ(r1["object_type"].AsString().data(), type);
    EXPECT_EQ(r0.begin()->first.data(), r1.begin()->first.data());  // the key "object_id"
    EXPECT_NE(second.AsTable()["r0"].AsTable()["object_type"].AsString().data(), type);
    EXPECT_NE(r0["description"].AsString().data(), r1["description"].AsString().data());

    const JsonValue small = Decode(R"({"a":{"object_type":"vantrel_product"},"b":{"object_type":"vantrel_product"}})");
    EXPECT_NE(MemberOf(MemberOf(small.AsTable(), "a").AsTable(), "object_type").AsString().data(),
              MemberOf(MemberOf(small.AsTable(), "b").AsTable(), "object_type").AsString().data());

    r1["object_type"].AsString() += "-sold";
    EXPECT_EQ(r0["object_type"].AsString(), "vantrel_product");
    EXPECT_EQ(r1["object_type"].AsString(), "vantrel_product-sold");
    JsonValue copy = r0["object_type"];
    EXPECT_EQ(copy.AsString().data(), type);  // a copy shares the document's text

    // The first document goes; what was copied or moved out of it stays.
    JsonValue moved = std::move(first.AsTable()["r2"]);
    first = JsonValue();
    EXPECT_EQ(copy.AsString(), "vantrel_product");
    EXPECT_EQ(moved.AsTable()["object_id"].AsString(), "id-100002");
    EXPECT_EQ(second, Decode(text));
}
