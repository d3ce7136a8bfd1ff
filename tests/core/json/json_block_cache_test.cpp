#include "core/json/json_block_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "core/json/json_value.h"

using SVCore::Utils::JsonBlockCache;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonValue;

namespace {

// Every size up to past the largest cached one: a block holds what was asked
// for, and a block handed back and out again is whole and usable.
TEST(JsonBlockCache, BlocksOfEverySizeHoldTheirBytesAcrossReuse) {
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<void*, std::size_t>> blocks;
        for (std::size_t n = 1; n <= JsonBlockCache::MAX_BLOCK + 40; ++n) {
            auto* p = static_cast<unsigned char*>(JsonBlockCache::Allocate(n));
            std::memset(p, static_cast<int>(n & 0xFF), n);
            blocks.emplace_back(p, n);
        }
        for (auto [p, n] : blocks) {
            const auto* b = static_cast<const unsigned char*>(p);
            EXPECT_EQ(b[0], n & 0xFF);
            EXPECT_EQ(b[n - 1], n & 0xFF);
            JsonBlockCache::Release(p, n);
        }
    }
}

// A tree built on one thread and freed on another (as the back-end client's
// workers hand answers to the main thread), then the freeing thread builds
// trees of its own from the blocks it kept.
TEST(JsonBlockCache, TreeFreedOnAnotherThreadLeavesItsBlocksUsable) {
    auto build = [](int seed) {
        JsonList list;
        for (int i = 0; i < 2000; ++i) list.push_back(JsonValue(std::string(16 + (i + seed) % 40, 'a' + i % 26)));
        return JsonValue(std::move(list));
    };
    JsonValue tree;
    std::thread worker([&] { tree = build(1); });
    worker.join();
    const JsonValue copy = tree;
    tree = JsonValue();
    std::thread other([&] {
        JsonValue mine = build(1);
        EXPECT_EQ(mine, copy);
    });
    other.join();
    EXPECT_EQ(build(1), copy);
}

}  // namespace
