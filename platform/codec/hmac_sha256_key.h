#pragma once
// An HMAC-SHA256 key set up once for many messages. Setting up a key (the
// digest looked up, the key hashed when longer than a block, the inner and
// outer pads absorbed) costs about as much as signing a short message, so a
// caller that signs many messages with one key keeps one of these; each
// Sign then only hashes the message. Sign gives exactly the bytes of
// Crypto::HmacSha256(key, data).
//
// Not thread-safe: one thread at a time may sign with one key (Sign reuses
// the prepared context). Move-only; a moved-from key must not sign.

#include <memory>
#include <string_view>

#include "platform/codec/crypto.h"

namespace Platform::Crypto {

class HmacSha256Key {
public:
    // Throws std::runtime_error when the library cannot set the key up.
    explicit HmacSha256Key(std::string_view key);
    ~HmacSha256Key();
    HmacSha256Key(HmacSha256Key&&) noexcept;
    HmacSha256Key& operator=(HmacSha256Key&&) noexcept;
    HmacSha256Key(const HmacSha256Key&) = delete;
    HmacSha256Key& operator=(const HmacSha256Key&) = delete;

    // 32 raw bytes of HMAC-SHA256 over `data`.
    Bytes Sign(std::string_view data);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

}  // namespace Platform::Crypto
