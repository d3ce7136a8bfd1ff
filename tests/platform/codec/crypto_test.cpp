/*
 * Holds the digests, Base64 and random bytes of the crypto codec to published vectors, to size
 * formulas and to each other. Digests come back as raw bytes and are turned into hex text for the
 * comparison. Inputs of a few bytes cover the padding cases, and random ones of about 3 MiB cover
 * encoding in more than one chunk.
 */
#include "platform/codec/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::Crypto::Bytes;

// Writes the high half of each byte first, in lower case like the expected digests: 0xd4 gives 13
// and 4, so "d4".
std::string Hex(const Bytes& bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(DIGITS[b >> 4]);
        out.push_back(DIGITS[b & 15]);
    }
    return out;
}

// The last input has 80 bytes, more than one 64-byte MD5 block, so the state has to carry over
// from block to block.
TEST(CryptoTest, Md5MatchesReferenceVectors) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(Platform::Crypto::Md5(c.input)), c.digest) << c.input;
}

TEST(CryptoTest, HmacSha256MatchesReferenceVectors) {
    EXPECT_EQ(Hex(Platform::Crypto::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // Empty key and empty data.
    Bytes empty = Platform::Crypto::HmacSha256("", "");
    EXPECT_EQ(Hex(empty), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    // 32 bytes make 11 groups of three, the last one padded, and 11 * 4 is 44 characters.
    EXPECT_EQ(Platform::Crypto::Base64Encode(empty).size(), 44u);
    // A key longer than the block size is hashed first.
    std::string longKey(131, '\xaa');
    EXPECT_EQ(Hex(Platform::Crypto::HmacSha256(longKey, "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST(CryptoTest, Base64EncodesAndDecodesReferenceVectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Lengths 0 to 6 go through each remainder of three: none left over gives no padding, one
    // gives "==" and two give "=".
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},      {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Crypto::Base64Encode(std::string_view(c.plain)), c.encoded);
        auto decoded = Platform::Crypto::Base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value()) << c.encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.plain);
    }
}

// Appending writes the same text after what the destination holds, one
// internal chunk and more included.
TEST(CryptoTest, Base64AppendsAfterTheDestinationsText) {
    // 3 * 1024 * 1024 divides by three, so the extra 2 bytes leave an incomplete last group after
    // the full chunks.
    const Bytes large = Platform::Crypto::SecureRandomBytes(3 * 1024 * 1024 + 2);
    const Bytes inputs[] = {{}, {'f'}, {'f', 'o'}, {'f', 'o', 'o'}, {0xff, 0x00, 0xfe, 0x01}, large};
    for (const Bytes& input : inputs) {
        // Starts with text in it, so an encoder that overwrote or cleared the destination would
        // fail the comparison.
        std::string out = "{\"data\":\"";
        // The first input is empty, and data() of an empty vector may be null: with size 0 nothing
        // may be added.
        Platform::Crypto::Base64EncodeAppend(input.data(), input.size(), out);
        const std::string alone = Platform::Crypto::Base64Encode(input);
        EXPECT_EQ(alone.size(), Platform::Crypto::Base64EncodedSize(input.size()));
        EXPECT_EQ(out, "{\"data\":\"" + alone) << input.size() << " bytes";
    }
}

TEST(CryptoTest, Base64RoundTripsLargeBinaryWithoutLineBreaks) {
    // Larger than one internal encoding chunk, and not a multiple of three.
    Bytes data = Platform::Crypto::SecureRandomBytes(3 * 1024 * 1024 + 7);
    std::string text = Platform::Crypto::Base64Encode(data);
    // Rounds up to whole groups of three, four characters each: 7 bytes would give (7 + 2) / 3 * 4
    // = 12. A line break would make the text longer than this.
    EXPECT_EQ(text.size(), (data.size() + 2) / 3 * 4);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    auto back = Platform::Crypto::Base64Decode(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, data);
}

TEST(CryptoTest, Base64DecodeRejectsMalformedText) {
    // Among these are lengths that are no multiple of four, padding that is too long, too early or
    // followed by more text, white space, and the URL-safe characters '-' and '_', which this
    // decoder does not accept.
    const char* bad[] = {"Zg",   "Zg=",      "Z===",     "====",   "Zg==Zg==", "Zm9v\n",
                         "Zm 9v", "Zm9!",    "Zm9-",     "Zm_v",   "=Zm9",     "Zm9vYg=a"};
    for (const char* text : bad) EXPECT_FALSE(Platform::Crypto::Base64Decode(text).has_value()) << text;
}

TEST(CryptoTest, SecureRandomBytesHaveTheAskedSizeAndDiffer) {
    EXPECT_TRUE(Platform::Crypto::SecureRandomBytes(0).empty());
    Bytes a = Platform::Crypto::SecureRandomBytes(32);
    Bytes b = Platform::Crypto::SecureRandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    // Two equal draws of 32 random bytes are too unlikely to ever fail this by chance.
    EXPECT_NE(a, b);
}

}  // namespace
