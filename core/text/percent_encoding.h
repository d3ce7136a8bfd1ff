#pragma once
// Percent-encoding of texts placed into links and signed request texts.

#include <string>
#include <string_view>

namespace SVCore::Utils {

class PercentEncoding {
public:
    // Every byte but the unreserved characters A-Z a-z 0-9 - _ . ~ becomes
    // "%" and two upper-case hex digits (so a space is "%20", "+" is "%2B").
    // Bytes are taken as they are.
    static std::string EscapeUnreserved(std::string_view text);
    // The same, appended to `out` (no text of its own in between).
    static void AppendEscapedUnreserved(std::string& out, std::string_view text);
    // The length of the escaped text.
    static std::size_t EscapedUnreservedSize(std::string_view text);
};

}  // namespace SVCore::Utils
