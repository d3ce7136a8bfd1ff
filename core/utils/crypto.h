#pragma once
// Base64 HMAC-SHA256 used to sign back-end requests and to form queue keys.

#include <string>
#include <string_view>

namespace SVCore::Utils {

class Crypto {
public:
    // Base64 (standard alphabet, padded; always 44 characters) of HMAC-SHA256
    // keyed with `authCreationKey` over `requestData`. Both texts are hashed as
    // ASCII: every UTF-16 unit above 7F counts as '?'.
    static std::string GetHMAC(std::string_view authCreationKey, std::string_view requestData);
};

}  // namespace SVCore::Utils
