/*
 * Escapes bytes in two passes over the input. The first adds up the exact output length, and the
 * second writes into a string that has been grown once. Both passes consult the same table, so the
 * length counted and the bytes written agree.
 */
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
    for (unsigned char c : text) size += UNRESERVED[c] ? 1 : 3;
    return size;
}

void PercentEncoding::AppendEscapedUnreserved(std::string& out, std::string_view text) {
    // Sized exactly first, then written through a pointer.
    const std::size_t start = out.size();
    // Growing may move the buffer, so `text` must not be a view into `out`.
    out.resize(start + EscapedUnreservedSize(text));
    char* p = out.data() + start;
    for (unsigned char c : text) {
        if (UNRESERVED[c]) {
            *p++ = static_cast<char>(c);
        } else {
            p[0] = '%';
            // High half first: the byte 0x2F gives '2' then 'F', so "/" becomes "%2F".
            p[1] = HEX[c >> 4];
            p[2] = HEX[c & 0xF];
            p += 3;
        }
    }
}

}  // namespace SVCore::Utils
