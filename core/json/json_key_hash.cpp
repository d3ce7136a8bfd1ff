/*
 * Turns a text into a 64-bit hash in one pass over its bytes. With seeds four state words from the
 * key, mixes in each whole 8-byte word, then a closing word, and folds the state into one result.
 * ProcessKey supplies the key that the index hash uses.
 */
#include "core/json/json_key_hash.h"

#include <bit>
#include <cstring>
#include <random>

namespace SVCore::Utils {

namespace {

struct SipState {
    uint64_t v0, v1, v2, v3;
    void Round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void Compress(uint64_t m) {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }
};

static_assert(std::endian::native == std::endian::little, "message words are read little-endian");

}  // namespace

uint64_t JsonKeyHash::With(const Key& key, std::string_view text) noexcept {
    SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
               key.k1 ^ 0x7465646279746573ULL};
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char* end = p + (n & ~std::size_t{7});
    for (; p != end; p += 8) {
        uint64_t m;
        std::memcpy(&m, p, 8);
        s.Compress(m);
    }
    // The closing word holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes
    // below it. For 11 bytes the loop takes 8, the last 3 fill bits 0..23, and 11 goes to bits
    // 56..63. Zero bytes at the end of a text therefore still change the hash.
    uint64_t last = static_cast<uint64_t>(n) << 56;
    for (std::size_t i = 0; i < (n & 7); ++i) last |= static_cast<uint64_t>(p[i]) << (8 * i);
    s.Compress(last);
    s.v2 ^= 0xFF;
    s.Round();
    s.Round();
    s.Round();
    s.Round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

const JsonKeyHash::Key& JsonKeyHash::ProcessKey() noexcept {
    // The language runs this initialiser once, even when threads race here; later calls return the
    // same key, so index hashes stay comparable.
    static const Key key = [] {
        std::random_device source;  // the system's random source
        auto word = [&] { return (static_cast<uint64_t>(source()) << 32) | source(); };
        return Key{word(), word()};
    }();
    return key;
}

}  // namespace SVCore::Utils
