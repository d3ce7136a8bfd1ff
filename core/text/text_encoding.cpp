/*
 * Checks, decodes and rewrites text byte by byte, with one set of rules for what counts as valid
 * UTF-8. ValidSequenceLength judges a single sequence, and the validity check, the sanitiser and
 * DecodeNext all build on it. DecodeNext also decides how far to skip after a bad sequence, so
 * sanitising and the ASCII reduction step over damage alike. AppendUtf8 is the encoder shared by
 * the sanitiser and the UTF-16 conversion.
 */
#include "core/text/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace SVCore::Utils {

namespace {

// Expected length of the sequence led by `b0` and the allowed range of its
// second byte (which excludes overlong forms, surrogates and values above
// U+10FFFF); false for a byte that cannot lead a sequence.
bool LeadInfo(unsigned char b0, std::size_t& need, unsigned char& lo, unsigned char& hi) {
    // The full continuation range; just the leads E0, ED, F0 and F4 narrow it below.
    lo = 0x80;
    hi = 0xBF;
    // C0 and C1 are left out because they could lead only overlong forms of values below 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        // E0 9F BF would be U+07FF, which fits in two bytes, and ED A0 80 would be the surrogate
        // D800.
        if (b0 == 0xE0) lo = 0xA0;
        else if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        // F0 8F BF BF would be U+FFFF, which fits in three bytes, and F4 90 80 80 would be
        // 0x110000.
        if (b0 == 0xF0) lo = 0x90;
        else if (b0 == 0xF4) hi = 0x8F;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::size_t TextEncoding::ValidSequenceLength(const unsigned char* p, const unsigned char* end) {
    // Read without a bounds check, so `p` must be before `end`.
    if (p[0] < 0x80) return 1;
    std::size_t need;
    unsigned char lo, hi;
    if (!LeadInfo(p[0], need, lo, hi)) return 0;
    // Must come before p[1] is read; a sequence cut off by the end of the text counts as invalid.
    if (static_cast<std::size_t>(end - p) < need) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < need; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return need;
}

char32_t TextEncoding::DecodeNext(const unsigned char*& p, const unsigned char* end) {
    const unsigned char b0 = *p;
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    const std::size_t len = ValidSequenceLength(p, end);
    if (len == 0) {
        // Skip the maximal subpart: the lead byte plus the continuation bytes
        // that were still acceptable for it.
        std::size_t consumed = 1, need = 0;
        unsigned char lo, hi;
        // For E2 82 41 the 82 is accepted and 41 is not, so two bytes go and 41 is read next as
        // "A". For E0 80 the 80 is below A0, so only the lead goes and the 80 earns its own
        // U+FFFD.
        if (LeadInfo(b0, need, lo, hi) && p + 1 < end && p[1] >= lo && p[1] <= hi) {
            consumed = 2;
            while (consumed < need && p + consumed < end && (p[consumed] & 0xC0) == 0x80) ++consumed;
        }
        p += consumed;
        return REPLACEMENT_CHARACTER;
    }
    char32_t cp;
    switch (len) {
        case 2: cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F); break;
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
        case 3: cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F); break;
        default:
            cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
                 (p[3] & 0x3F);
            break;
    }
    p += len;
    return cp;
}

bool TextEncoding::IsValidUtf8(std::string_view text) {
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    auto end = p + text.size();
    // ASCII runs (all of the JSON writer's output) eight bytes at a time.
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    while (end - p >= 8) {
        uint64_t word;
        // Copying avoids an unaligned read, and the mask tests the top bit of each byte, so byte
        // order does not matter.
        std::memcpy(&word, p, sizeof word);
        if ((word & HIGH_BITS) != 0) break;
        p += 8;
    }
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        std::size_t len = ValidSequenceLength(p, end);
        if (len == 0) return false;
        p += len;
    }
    return true;
}

std::string TextEncoding::SanitizeUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    // A replacement takes three bytes, possibly for one bad byte, so the text can outgrow this
    // reserve.
    out.reserve(text.size() + 8);
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    auto end = p + text.size();
    while (p < end) {
        std::size_t len = ValidSequenceLength(p, end);
        if (len > 0) {
            out.append(reinterpret_cast<const char*>(p), len);
            p += len;
        } else {
            // Called just to move `p` past the bad bytes; it advances at least one, so the loop
            // ends.
            DecodeNext(p, end);
            AppendUtf8(out, REPLACEMENT_CHARACTER);
        }
    }
    return out;
}

// The value is not checked: a surrogate would come out as three bytes that ValidSequenceLength
// rejects, which is why Utf16ToUtf8 replaces unpaired ones first.
void TextEncoding::AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string TextEncoding::ToAsciiUnits(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    auto end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p++));
            continue;
        }
        char32_t cp = DecodeNext(p, end);
        // An invalid subpart decodes to U+FFFD, which is one unit, and so gives a single '?'.
        out.append(cp > 0xFFFF ? 2 : 1, '?');
    }
    return out;
}

std::string TextEncoding::AsciiBytesToText(const uint8_t* data, std::size_t size) {
    std::string text(size, '?');
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] < 0x80) text[i] = static_cast<char>(data[i]);
    return text;
}

std::string TextEncoding::Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> char32_t {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t(b0) << 8 | b1) : (char32_t(b1) << 8 | b0);
    };
    // Clears the lowest bit, so 5 bytes give 4 and `unit` never reads past the end.
    const std::size_t n = bytes.size() & ~std::size_t(1);
    for (std::size_t i = 0; i < n; i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < n) {
            char32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Only this unit is replaced; the one after an unpaired high surrogate is still read on
        // its own.
        if (u >= 0xD800 && u <= 0xDFFF) u = REPLACEMENT_CHARACTER;
        AppendUtf8(out, u);
    }
    return out;
}

}  // namespace SVCore::Utils
