#pragma once
// Crypto::GetHMAC for many texts signed with one key: the key is set up once
// and kept until a text comes with another key, which is then set up in its
// place. The back-end client signs every request with the player's creation
// key; setting that key up again for each request cost about a third of a
// send.
//
// Holds a copy of the key it was set up with (to tell a changed key), like the
// identity it comes from: never logged or written anywhere. One thread at a
// time.

#include <optional>
#include <string>
#include <string_view>

#include "platform/codec/hmac_sha256_key.h"

namespace SVCore::Utils {

class HMACSigner {
public:
    // Exactly Crypto::GetHMAC(key, text): Base64 of HMAC-SHA256, both texts
    // taken as ASCII units.
    std::string GetHMAC(std::string_view key, std::string_view text);

private:
    std::string m_key;  // as given, before the ASCII conversion
    std::optional<Platform::Crypto::HmacSha256Key> m_prepared;
};

}  // namespace SVCore::Utils
