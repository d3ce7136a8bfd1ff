#include "platform/codec/hmac_sha256_key.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <stdexcept>

namespace Platform::Crypto {

// The MAC context holds the key's inner and outer states after the first
// init; an init without a key starts a new message from those states.
struct HmacSha256Key::Context {
    EVP_MAC_CTX* ctx = nullptr;
    ~Context() { EVP_MAC_CTX_free(ctx); }
};

HmacSha256Key::HmacSha256Key(std::string_view key) : m_context(std::make_unique<Context>()) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac) throw std::runtime_error("HMAC is not available");
    m_context->ctx = EVP_MAC_CTX_new(mac);
    // The context keeps its own reference to the algorithm.
    EVP_MAC_free(mac);
    if (!m_context->ctx) throw std::runtime_error("HMAC context allocation failed");

    char digest[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    // A non-null key pointer even for an empty key: a null one means "keep the key".
    static const unsigned char EMPTY_KEY = 0;
    const auto* keyBytes = key.empty() ? &EMPTY_KEY : reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_MAC_init(m_context->ctx, keyBytes, key.size(), params) != 1)
        throw std::runtime_error("HMAC-SHA256 key setup failed");
}

HmacSha256Key::~HmacSha256Key() = default;
HmacSha256Key::HmacSha256Key(HmacSha256Key&&) noexcept = default;
HmacSha256Key& HmacSha256Key::operator=(HmacSha256Key&&) noexcept = default;

Bytes HmacSha256Key::Sign(std::string_view data) {
    EVP_MAC_CTX* ctx = m_context->ctx;
    Bytes out(32);
    std::size_t length = 0;
    if (EVP_MAC_init(ctx, nullptr, 0, nullptr) != 1 ||
        EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1 ||
        EVP_MAC_final(ctx, out.data(), &length, out.size()) != 1 || length != out.size()) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return out;
}

}  // namespace Platform::Crypto
