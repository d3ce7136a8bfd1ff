#pragma once
// MD5 as upper-case hexadecimal, for ids and error records.

#include <string>
#include <string_view>

namespace SVCore::Utils {

class Encryption {
public:
    // 32 upper-case hexadecimal digits of MD5 over the text as ASCII (every
    // UTF-16 unit above 7F counts as '?').
    static std::string CalculateMD5Hash(std::string_view input);
};

}  // namespace SVCore::Utils
