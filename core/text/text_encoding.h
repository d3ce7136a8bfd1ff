#pragma once
// UTF-8 helpers used where texts cross an edge of the program (codecs, digests,
// files, compressed data). Texts inside the program are UTF-8; a byte sequence
// that is not valid UTF-8 is read as U+FFFD, one per maximal invalid subpart
// (the Unicode recommended practice), so every edge applies the same rule.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace SVCore::Utils {

class TextEncoding {
public:
    static constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

    // Reads one code point at `p` and advances `p` past it. An invalid
    // sequence answers U+FFFD and advances past its maximal subpart (at least
    // one byte). `p` must be before `end`.
    static char32_t DecodeNext(const unsigned char*& p, const unsigned char* end);

    // Length in bytes of the valid UTF-8 sequence starting at `p`, or 0 when
    // the bytes there are not a valid sequence.
    static std::size_t ValidSequenceLength(const unsigned char* p, const unsigned char* end);

    static bool IsValidUtf8(std::string_view text);
    // The text with every invalid sequence replaced by U+FFFD.
    static std::string SanitizeUtf8(std::string_view text);
    static void AppendUtf8(std::string& out, char32_t codePoint);

    // One byte per UTF-16 unit of the text: ASCII as it is, every unit above
    // 7F as '?' (so a code point outside the basic plane gives two '?').
    static std::string ToAsciiUnits(std::string_view text);

    // Bytes read as ASCII text: every byte above 7F stands for '?'.
    static std::string AsciiBytesToText(const uint8_t* data, std::size_t size);

    // Bytes of a UTF-16 text (without byte-order mark) as UTF-8; unpaired
    // surrogates become U+FFFD; a trailing odd byte is dropped.
    static std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
};

}  // namespace SVCore::Utils
