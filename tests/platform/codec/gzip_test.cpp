/*
 * Checks gzip compression and decompression by round trips, by a stream from another writer and
 * against zlib called directly. Decompression yields an empty optional for damaged input and for
 * output over the caller's limit, never a partial result. The compressor keeps its state and
 * buffer between calls, so its output is also compared over a series of streams of very different
 * sizes.
 */
#include "platform/codec/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/codec/crypto.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Uses the codec's own limit unless a test passes a smaller one.
std::optional<Bytes> Inflate(const Bytes& data, std::size_t limit = Platform::Gzip::MAX_DECOMPRESSED_BYTES) {
    return Platform::Gzip::Decompress(data.data(), data.size(), limit);
}

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// "hello, heist\n" as written by a standard gzip tool.
const Bytes REFERENCE_STREAM = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb,
                                0x48, 0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0xc8, 0x48, 0xcd, 0x2c, 0x2e,
                                0xe1, 0x02, 0x00, 0x3e, 0xfa, 0xb4, 0x96, 0x0d, 0x00, 0x00, 0x00};

TEST(GzipTest, RoundTripsTextsAndBinary) {
    const std::string texts[] = {"", "a", "héist ✓ 日本語", std::string(200000, 'x')};
    for (const auto& text : texts) {
        Bytes packed = Platform::Gzip::Compress(text);
        // A gzip member has a header of at least 10 bytes and a trailer of 8, so even the empty
        // text gives 18 or more. The two bytes checked next are the gzip signature.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        auto back = Inflate(packed);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, ToBytes(text));
    }
    // Random bytes do not compress, so the packed stream is larger than its input and the output
    // space has to allow for that.
    Bytes random = Platform::Crypto::SecureRandomBytes(1 << 20);
    auto back = Inflate(Platform::Gzip::Compress(random.data(), random.size()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, random);
}

TEST(GzipTest, ReadsStreamsOfOtherWriters) {
    auto back = Inflate(REFERENCE_STREAM);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, ToBytes("hello, heist\n"));
}

TEST(GzipTest, ReadsConcatenatedMembers) {
    Bytes two = Platform::Gzip::Compress("first ");
    Bytes second = Platform::Gzip::Compress("second");
    // A gzip stream may consist of several members in a row. Their contents are joined in order,
    // and reading must not stop after the first trailer.
    two.insert(two.end(), second.begin(), second.end());
    auto back = Inflate(two);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, ToBytes("first second"));
}

TEST(GzipTest, DamagedStreamsFailCleanly) {
    Bytes packed = Platform::Gzip::Compress(std::string(5000, 'q') + "tail");
    EXPECT_FALSE(Inflate({}).has_value());
    EXPECT_FALSE(Inflate(ToBytes("not gzip at all")).has_value());
    // Truncated anywhere, the trailer included.
    for (std::size_t cut : {std::size_t{1}, std::size_t{10}, packed.size() / 2, packed.size() - 4, packed.size() - 1}) {
        Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(Inflate(truncated).has_value()) << "cut at " << cut;
    }
    // The member itself is intact; bytes after it that do not begin another member still make the
    // whole input fail.
    Bytes trailing = packed;
    trailing.push_back(0x00);
    trailing.push_back(0x42);
    EXPECT_FALSE(Inflate(trailing).has_value());
    Bytes badCrc = packed;
    // The last 8 bytes are the CRC and then the length, 4 bytes each, so the sixth from the end
    // lies in the CRC. Flipping all its bits is sure to change it.
    badCrc[badCrc.size() - 6] ^= 0xff;
    EXPECT_FALSE(Inflate(badCrc).has_value());
    // A zlib (not gzip) stream is refused too.
    Bytes zlibHeader = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    EXPECT_FALSE(Inflate(zlibHeader).has_value());
}

// zlib's own stream at the default level and parameters, from a fresh state.
Bytes FreshDeflate(const Bytes& data) {
    z_stream s{};
    // 15 is the largest window and the added 16 asks zlib for a gzip wrapper instead of its own.
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Asked after deflateInit2, since the bound depends on the stream's settings. With this much
    // room a single Z_FINISH call can complete the stream.
    Bytes out(deflateBound(&s, data.size()));
    // zlib declares its input pointer without const but does not write through it.
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The reused state and buffer give, stream after stream, the bytes of a fresh
// state: large and small in turn (a buffer past 1 MiB is given up for a
// smaller stream), and a view that is the vector form's bytes.
TEST(GzipTest, ReusedStreamsAreTheBytesOfAFreshState) {
    Bytes large = Platform::Crypto::SecureRandomBytes(2 * 1024 * 1024);
    const Bytes inputs[] = {ToBytes("first"), large, ToBytes(std::string(3000, 'k') + "end"), ToBytes(""), large,
                            ToBytes("{\"a\":1}")};
    for (const Bytes& input : inputs) {
        const Bytes expected = FreshDeflate(input);
        EXPECT_EQ(Platform::Gzip::Compress(input.data(), input.size()), expected) << input.size() << " bytes";
        // The view is copied and compared before the next compression, which may write over the
        // buffer it points into.
        const auto view = Platform::Gzip::CompressInPlace(input.data(), input.size());
        EXPECT_EQ(Bytes(view.begin(), view.end()), expected) << input.size() << " bytes, in place";
    }
}

TEST(GzipTest, OutputIsBounded) {
    // A small stream that inflates to 8 MiB.
    Bytes bomb = Platform::Gzip::Compress(std::string(8 * 1024 * 1024, '\0'));
    // Makes sure the packed input is tiny, so the refusals below come from the output size alone.
    ASSERT_LT(bomb.size(), 64u * 1024u);
    EXPECT_FALSE(Inflate(bomb, 1024 * 1024).has_value());
    // One byte under the true size must be refused, not cut short; the exact size below is
    // accepted, so the limit is inclusive.
    EXPECT_FALSE(Inflate(bomb, 8 * 1024 * 1024 - 1).has_value());
    auto exact = Inflate(bomb, 8 * 1024 * 1024);
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->size(), 8u * 1024u * 1024u);
}

}  // namespace
