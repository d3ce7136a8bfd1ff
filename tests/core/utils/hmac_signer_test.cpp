#include "core/utils/hmac_signer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utils/crypto.h"

namespace {

using SVCore::Utils::Crypto;
using SVCore::Utils::HMACSigner;

struct Case {
    std::string key, text;
};

// Keys around the block size, non-ASCII keys and texts (taken as '?' per
// UTF-16 unit, like the one-shot form), in an order that changes the key
// between neighbours and comes back to earlier keys.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"", ""},
        {"", "text"},
        {"creation-key", R"({"args":{"limit":1000},"time":1,"uri":"https://host:743/users"})"},
        {"creation-key", ""},
        {"creation-key", "k\xC3\xA9 and \xF0\x9F\x98\x80"},
        {std::string(64, 'b'), std::string(300, 'x')},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"},
        {"creation-key", "back to an earlier key"},
        {"k\xC3\xA9", "\xF0\x9F\x98\x80x"},
        {"k?", "??x"},  // the same ASCII units as the case before
        {std::string(200, 'q') + "\xC3\xA9", std::string(5000, 'm')},
        {"", "empty key again"},
    };
    return cases;
}

TEST(HMACSignerTest, GivesTheOneShotSignatureAcrossKeyChanges) {
    HMACSigner signer;
    for (const Case& c : Cases()) {
        EXPECT_EQ(signer.GetHMAC(c.key, c.text), Crypto::GetHMAC(c.key, c.text))
            << "key of " << c.key.size() << " bytes, text of " << c.text.size();
    }
}

TEST(HMACSignerTest, ManyTextsWithOneKeyEachGetTheirOwnSignature) {
    HMACSigner signer;
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += static_cast<char>('a' + i % 26);
        ASSERT_EQ(signer.GetHMAC("player-key", text), Crypto::GetHMAC("player-key", text)) << i;
    }
}

}  // namespace
