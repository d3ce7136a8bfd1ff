/*
 * Checks that a prepared HMAC-SHA256 key signs exactly like the one-shot function, for any order
 * of messages, on repeated use and after being moved. The key is set up once and then signs many
 * messages, so each test looks for state that one signature could leave behind for the next.
 * Reference vectors tie the results to the standard as well, not just to the one-shot function.
 */
#include "platform/codec/hmac_sha256_key.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Platform::Crypto::Bytes;
using Platform::Crypto::HmacSha256;
using Platform::Crypto::HmacSha256Key;

// High half first, lower case, to match the expected text: 0x5b becomes "5b".
std::string Hex(const Bytes& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 15]);
    }
    return out;
}

// Keys around the 64-byte block (a longer key is hashed first) and messages
// from empty to many blocks, binary ones included.
const std::vector<std::string>& Keys() {
    // Built once, on the first call. The key with a NUL inside is given its length of 8, as it
    // would otherwise end at the NUL.
    static const std::vector<std::string> keys = {
        "", "k", "Jefe", std::string(20, '\x0b'), std::string(63, 'a'), std::string(64, 'b'),
        std::string(65, 'c'), std::string(131, '\xaa'), std::string("with\0nul", 8), std::string(1000, 'z'),
    };
    return keys;
}

const std::vector<std::string>& Messages() {
    // 55 bytes is the longest tail that still fits a 64-byte SHA-256 block with its padding, 55 +
    // 1 + 8; 64 bytes fill a block and push the padding into another.
    static const std::vector<std::string> messages = {
        "", "a", "what do ya want for nothing?", std::string(55, 'x'), std::string(64, 'y'),
        std::string("\0\xff\x80 binary", 10), std::string(5000, 'm'),
    };
    return messages;
}

TEST(HmacSha256KeyTest, EverySignatureEqualsTheOneShotOneWhateverCameBefore) {
    for (const std::string& key : Keys()) {
        HmacSha256Key prepared(key);
        // Forward, then backward: each signature starts from the key alone,
        // not from what the message before left in the context.
        for (const std::string& message : Messages())
            EXPECT_EQ(prepared.Sign(message), HmacSha256(key, message))
                << "key of " << key.size() << " bytes, message of " << message.size();
        // Both iterators come from separate calls, which works because Messages returns the same
        // vector each time.
        for (auto it = Messages().rbegin(); it != Messages().rend(); ++it)
            EXPECT_EQ(prepared.Sign(*it), HmacSha256(key, *it))
                << "again: key of " << key.size() << " bytes, message of " << it->size();
    }
}

TEST(HmacSha256KeyTest, MatchesReferenceVectors) {
    struct Case {
        std::string key, data, hex;
    };
    const Case cases[] = {
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        // Longer than the block size: the key is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        HmacSha256Key prepared(c.key);
        EXPECT_EQ(Hex(prepared.Sign(c.data)), c.hex) << c.data;
        // Signing the same data again must not depend on the first signature.
        EXPECT_EQ(Hex(prepared.Sign(c.data)), c.hex) << "second time: " << c.data;
    }
}

TEST(HmacSha256KeyTest, AMovedKeySignsInItsNewPlace) {
    HmacSha256Key first("first key");
    HmacSha256Key second(std::move(first));
    EXPECT_EQ(second.Sign("text"), HmacSha256("first key", "text"));
    // Already holds a key of its own, so the move assignment has to replace it: the result must
    // match "first key", no longer "third key". The objects moved from are not used again.
    HmacSha256Key third("third key");
    third = std::move(second);
    EXPECT_EQ(third.Sign("text"), HmacSha256("first key", "text"));
}

}  // namespace
