/*
 * Checks an insertion-ordered map against standard containers that hold the expected values and
 * key order. The first test mixes insertion, removal and replacement over several hundred keys,
 * while the second takes a small map through insert, reserve, move and clear. Both read the order
 * back by iterating the map.
 */
#include "backend/cache/ordered_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace SVServer::Server {
namespace {

std::vector<std::string> Keys(const OrderedMap<int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

// Many keys share probe runs of the index; removals in the middle of a run
// must leave every other key reachable, and the insertion order intact.
TEST(OrderedMapTest, RemovalsKeepEveryOtherKeyAndTheOrder) {
    OrderedMap<int> map;
    std::map<std::string, int> expected;
    std::vector<std::string> order;
    for (int i = 0; i < 500; ++i) {
        const std::string key = "k" + std::to_string(i);
        map.Set(key, i);
        expected[key] = i;
        order.push_back(key);
    }
    // 499 is not a multiple of 3, so the removals below leave this entry in place and the pointer
    // must stay valid throughout.
    const int* pinned = map.Find("k499");
    // Removes k0, k3 and so on up to k498, 167 keys in all. The second Erase of a key must report
    // that nothing was there.
    for (int i = 0; i < 500; i += 3) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_TRUE(map.Erase(key));
        EXPECT_FALSE(map.Erase(key));
        expected.erase(key);
        std::erase(order, key);
    }
    // Adding 200 keys after the removals brings the total to 500 - 167 + 200 = 533.
    for (int i = 500; i < 700; ++i) {
        const std::string key = "k" + std::to_string(i);
        map.Set(key, i);
        expected[key] = i;
        order.push_back(key);
    }
    map.Set("k1", -1);  // replaced in place
    expected["k1"] = -1;

    EXPECT_EQ(pinned, map.Find("k499"));  // values do not move while their entry stays
    ASSERT_EQ(map.Size(), expected.size());
    for (const auto& [key, value] : expected) {
        const int* found = map.Find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(*found, value) << key;
    }
    for (int i = 0; i < 500; i += 3) EXPECT_FALSE(map.Contains("k" + std::to_string(i)));
    EXPECT_EQ(Keys(map), order);
}

TEST(OrderedMapTest, InsertLeavesAHeldValueAlone) {
    OrderedMap<int> map;
    bool inserted = false;
    int value = 1;
    EXPECT_EQ(map.Insert("a", std::move(value), inserted), 1);
    EXPECT_TRUE(inserted);
    int other = 2;
    // The key is held already, so the call returns the held 1 and not the offered 2.
    EXPECT_EQ(map.Insert("a", std::move(other), inserted), 1);
    EXPECT_FALSE(inserted);

    map.Reserve(100);
    map.Set("b", 3);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b"}));
    OrderedMap<int> moved = std::move(map);
    ASSERT_NE(moved.Find("b"), nullptr);
    EXPECT_EQ(*moved.Find("b"), 3);
    moved.Clear();
    EXPECT_FALSE(moved.Contains("a"));
    moved.Set("c", 4);
    EXPECT_EQ(Keys(moved), (std::vector<std::string>{"c"}));
}

}  // namespace
}  // namespace SVServer::Server
