/*
 * Hashes the ASCII form of a text with MD5 and spells the digest in hexadecimal.
 */
#include "core/utils/encryption.h"

#include "core/text/text_encoding.h"
#include "platform/codec/crypto.h"

namespace SVCore::Utils {

std::string Encryption::CalculateMD5Hash(std::string_view input) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    const auto digest = Platform::Crypto::Md5(TextEncoding::ToAsciiUnits(input));
    std::string out;
    out.reserve(digest.size() * 2);
    for (uint8_t b : digest) {
        // High half first: byte 0x3C gives '3', then 'C'.
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0xF]);
    }
    return out;
}

}  // namespace SVCore::Utils
