#pragma once
// Digests, message authentication and Base64 through OpenSSL's libcrypto.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Crypto {

using Bytes = std::vector<uint8_t>;

// 16 raw bytes of MD5 (RFC 1321).
Bytes Md5(std::string_view data);
// 32 raw bytes of HMAC-SHA256 (RFC 2104) with `key` over `data`.
Bytes HmacSha256(std::string_view key, std::string_view data);
// Standard alphabet, padded, no line breaks.
std::string Base64Encode(const uint8_t* data, std::size_t size);
// The same text appended to `out` (written in place, no text of its own).
void Base64EncodeAppend(const uint8_t* data, std::size_t size, std::string& out);
// Length of the Base64 text of `size` bytes.
constexpr std::size_t Base64EncodedSize(std::size_t size) { return (size + 2) / 3 * 4; }
inline std::string Base64Encode(const Bytes& b) { return Base64Encode(b.data(), b.size()); }
inline std::string Base64Encode(std::string_view s) {
    return Base64Encode(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
// nullopt when the text is not valid padded standard Base64.
std::optional<Bytes> Base64Decode(std::string_view text);
// `size` bytes from the operating system's secure random source.
Bytes SecureRandomBytes(std::size_t size);

}  // namespace Platform::Crypto
