/*
 * Reduces key and data to ASCII units, signs the data with HMAC-SHA256 and encodes the 32-byte
 * result in Base64.
 */
#include "core/utils/crypto.h"

#include "core/text/text_encoding.h"
#include "platform/codec/crypto.h"

namespace SVCore::Utils {

std::string Crypto::GetHMAC(std::string_view authCreationKey, std::string_view requestData) {
    const std::string key = TextEncoding::ToAsciiUnits(authCreationKey);
    const std::string data = TextEncoding::ToAsciiUnits(requestData);
    return Platform::Crypto::Base64Encode(Platform::Crypto::HmacSha256(key, data));
}

}  // namespace SVCore::Utils
