#include "core/utils/hmac_signer.h"

#include <algorithm>

#include "core/text/text_encoding.h"
#include "platform/codec/crypto.h"

namespace SVCore::Utils {

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
