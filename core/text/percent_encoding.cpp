#include "core/text/percent_encoding.h"

#include <array>

namespace SVCore::Utils {

namespace {

constexpr char HEX[] = "0123456789ABCDEF";
constexpr auto UNRESERVED = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_' || c == '.' || c == '~';
    return table;
}();

}  // namespace

std::string PercentEncoding::EscapeUnreserved(std::string_view text) {
    std::string out;
    AppendEscapedUnreserved(out, text);
    return out;
}

std::size_t PercentEncoding::EscapedUnreservedSize(std::string_view text) {
    std::size_t size = 0;
    for (unsigned char c : text) size += UNRESERVED[c] ? 1 : 3;  // without a branch: 1 + 2 * escaped
    return size;
}

void PercentEncoding::AppendEscapedUnreserved(std::string& out, std::string_view text) {
    // Sized first, then written without a branch per byte (signed request
    // texts mix letters and punctuation): each byte writes three, and the
    // pointer moves one or three; two bytes of slack, trimmed at the end.
    const std::size_t start = out.size();
    const std::size_t size = EscapedUnreservedSize(text);
    out.resize(start + size + 2);
    char* p = out.data() + start;
    for (unsigned char c : text) {
        const bool keep = UNRESERVED[c];
        p[0] = keep ? static_cast<char>(c) : '%';
        p[1] = HEX[c >> 4];
        p[2] = HEX[c & 0xF];
        p += keep ? 1 : 3;
    }
    out.resize(start + size);
}

}  // namespace SVCore::Utils
