#include "core/utils/hmac_signer.h"

#include <cstdint>
#include <cstring>

#include "core/text/text_encoding.h"
#include "platform/codec/crypto.h"

namespace SVCore::Utils {

namespace {

// Eight bytes at a time: a request text is a few hundred bytes.
bool IsAscii(std::string_view text) {
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    std::size_t i = 0;
    uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        high |= word;
    }
    for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
    return (high & HIGH_BITS) == 0;
}

}  // namespace

std::string HMACSigner::GetHMAC(std::string_view key, std::string_view text) {
    if (!m_prepared || key != m_key) {
        m_prepared.reset();
        m_prepared.emplace(TextEncoding::ToAsciiUnits(key));
        m_key.assign(key);
    }
    // ASCII text is its own ASCII-unit form: signed without a copy.
    const Platform::Crypto::Bytes mac =
        IsAscii(text) ? m_prepared->Sign(text) : m_prepared->Sign(TextEncoding::ToAsciiUnits(text));
    return Platform::Crypto::Base64Encode(mac);
}

}  // namespace SVCore::Utils
