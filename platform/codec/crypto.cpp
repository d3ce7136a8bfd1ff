/*
 * Wraps libcrypto calls so that callers see byte vectors and strings. Failures of the digests and
 * the random source throw, while malformed Base64 is an expected input and gives nullopt. Each
 * output is sized before the call, and the digests and the decoder compare the reported length
 * with that size.
 */
#include "platform/codec/crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace Platform::Crypto {

namespace {

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

Bytes Md5(std::string_view data) {
    Bytes out(16);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != out.size()) {
        throw std::runtime_error("MD5 digest failed");
    }
    return out;
}

Bytes HmacSha256(std::string_view key, std::string_view data) {
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr),
                                                          &EVP_MAC_free);
    if (!mac) throw std::runtime_error("HMAC is not available");
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(EVP_MAC_CTX_new(mac.get()),
                                                                  &EVP_MAC_CTX_free);
    if (!ctx) throw std::runtime_error("HMAC context allocation failed");

    // A writable array because the parameter constructor takes a non-const char pointer; the
    // length 0 passed with it means the string is measured up to its NUL.
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // A non-null key pointer even for an empty key.
    static const unsigned char EMPTY_KEY = 0;
    // An empty view may carry a null pointer, and EVP_MAC_init takes a null key to mean that no
    // key is being set.
    const auto* keyBytes =
        key.empty() ? &EMPTY_KEY : reinterpret_cast<const unsigned char*>(key.data());
    Bytes out(32);
    std::size_t length = 0;
    if (EVP_MAC_init(ctx.get(), keyBytes, key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
        EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) != 1 || length != out.size()) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return out;
}

std::string Base64Encode(const uint8_t* data, std::size_t size) {
    std::string out;
    Base64EncodeAppend(data, size, out);
    return out;
}

void Base64EncodeAppend(const uint8_t* data, std::size_t size, std::string& out) {
    if (size == 0) return;
    // Encoded in chunks whose length is a multiple of 3, so the blocks join
    // without padding; each written in place (one byte more for the NUL).
    constexpr std::size_t CHUNK = 3 * 1024 * 1024;
    out.reserve(out.size() + Base64EncodedSize(size) + 1);
    for (std::size_t offset = 0; offset < size; offset += CHUNK) {
        std::size_t n = std::min(CHUNK, size - offset);
        const std::size_t at = out.size();
        // Five bytes need (5 + 2) / 3 * 4 = 8 characters, so the text grows by 9. EVP_EncodeBlock
        // returns 8, without its NUL, and the second resize drops that extra byte.
        out.resize(at + Base64EncodedSize(n) + 1);
        int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at), data + offset,
                                      static_cast<int>(n));
        out.resize(at + static_cast<std::size_t>(written));
    }
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    if (text.empty()) return Bytes{};
    if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    std::size_t padding = 0;
    // Reading the last two characters is in range: the text is not empty and its length is a
    // multiple of 4.
    if (text.back() == '=') padding = (text[text.size() - 2] == '=') ? 2 : 1;
    // EVP_DecodeBlock itself tolerates surrounding whitespace, so the characters are checked
    // first. An '=' anywhere but in the counted padding is refused too, as in "A===".
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Char(text[i])) return std::nullopt;
    }
    Bytes out(text.size() / 4 * 3);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0 || static_cast<std::size_t>(written) != out.size()) return std::nullopt;
    // The decoder writes three bytes for every four characters and counts padding as zero bits.
    // "TQ==" yields 3 bytes, of which the 2 for padding are cut, leaving the single byte 'M'.
    out.resize(out.size() - padding);
    return out;
}

Bytes SecureRandomBytes(std::size_t size) {
    Bytes out(size);
    // RAND_bytes takes an int, so a larger size is refused rather than cut short by the cast. A
    // size of 0 returns an empty vector without asking the source.
    if (size > static_cast<std::size_t>(INT_MAX) ||
        (size > 0 && RAND_bytes(out.data(), static_cast<int>(size)) != 1)) {
        throw std::runtime_error("secure random source failed");
    }
    return out;
}

}  // namespace Platform::Crypto
