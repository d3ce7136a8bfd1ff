/*
 * Checks the key hash against reference SipHash-2-4 outputs, then the process key, then the effect
 * on a decoded table. A helper searches for keys that crowd together under the unkeyed standard
 * hash, and the last two tests give such keys to the keyed hash and to the JSON reader. With takes
 * the key as an argument, which the fixed vectors need, while Of needs none passed in.
 */
#include "core/json/json_key_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/json/json_serializer.h"
#include "tests/support/json_member_of.h"

using TestSupport::MemberOf;

using SVCore::Utils::JsonKeyHash;
using SVCore::Utils::JsonSerializer;

namespace {

// Keys whose unseeded standard-library hash falls in the lowest `slots` of a
// `1 << bits` slot index: a flood for an index keyed by that hash.
std::vector<std::string> FloodingKeys(std::size_t count, unsigned bits, std::size_t slots) {
    std::vector<std::string> keys;
    for (uint64_t n = 0; keys.size() < count; ++n) {
        std::string key = "k";
        key += std::to_string(n);
        // The mask keeps the low `bits` bits. With 12 bits and 16 slots about one candidate in 256
        // passes, so 2,000 keys take some 512,000 tries.
        if ((std::hash<std::string_view>{}(key) & ((std::size_t{1} << bits) - 1)) < slots) keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace

TEST(JsonKeyHash, IsSipHash24) {
    // Reference outputs of SipHash-2-4 for key 00..0f and messages 00..(n-1).
    const JsonKeyHash::Key key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    const struct {
        std::size_t length;
        uint64_t hash;
    } cases[] = {{0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL}, {7, 0xab0200f58b01d137ULL},
                 {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL}};
    for (const auto& c : cases) {
        std::string message;
        for (std::size_t i = 0; i < c.length; ++i) message.push_back(static_cast<char>(i));
        EXPECT_EQ(JsonKeyHash::With(key, message), c.hash) << c.length;
    }
}

TEST(JsonKeyHash, KeyedOncePerProcess) {
    const JsonKeyHash::Key& key = JsonKeyHash::ProcessKey();
    EXPECT_TRUE(key.k0 != 0 || key.k1 != 0);
    EXPECT_EQ(&key, &JsonKeyHash::ProcessKey());
    EXPECT_EQ(JsonKeyHash::Of("player_id"), JsonKeyHash::Of("player_id"));
    // One flipped key bit must change the result, which shows that the key takes part in the hash.
    const JsonKeyHash::Key other{key.k0 ^ 1, key.k1};
    EXPECT_NE(JsonKeyHash::With(key, "player_id"), JsonKeyHash::With(other, "player_id"));
}

TEST(JsonKeyHash, KeysChosenAgainstAnUnseededHashSpreadOut) {
    // 2,000 keys that share 16 of 4,096 slots under the unseeded hash.
    const auto keys = FloodingKeys(2000, 12, 16);
    std::vector<int> load(4096, 0);
    for (const auto& k : keys) ++load[JsonKeyHash::Of(k) & 4095];
    // The mean load is 2000 / 4096, about 0.5, while the unkeyed hash would put about 125 keys in
    // each of its 16 slots.
    EXPECT_LE(*std::max_element(load.begin(), load.end()), 12);
}

TEST(JsonKeyHash, FloodedTableDecodesWhole) {
    const auto keys = FloodingKeys(3000, 13, 64);
    std::string text = "{";
    for (std::size_t i = 0; i < keys.size(); ++i) text += (i ? ", \"" : "\"") + keys[i] + "\":" + std::to_string(i);
    text += ", \"" + keys[5] + "\":\"again\"}";  // a later duplicate replaces in place
    auto v = JsonSerializer::JsonDecode(text);
    ASSERT_TRUE(v.IsTable());
    const auto& t = v.AsTable();
    ASSERT_EQ(t.Size(), keys.size());
    // Steps of 97 skip index 5, whose value is now a string, so AsInt fits each sampled member.
    for (std::size_t i = 0; i < keys.size(); i += 97) EXPECT_EQ(MemberOf(t, keys[i]).AsInt(), static_cast<int>(i)) << keys[i];
    EXPECT_EQ((t.begin() + 5)->first, keys[5]);
    EXPECT_EQ(MemberOf(t, keys[5]).AsString(), "again");
}
