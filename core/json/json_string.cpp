/*
 * Extends and joins JSON texts: a result of up to 6 bytes stays in the word, while a longer append
 * builds a new block before the old word is dropped.
 */
#include "core/json/json_string.h"

namespace SVCore::Utils {

JsonString& JsonString::append(std::string_view s) {
    const std::size_t n = size();
    if (n + s.size() <= INLINE_CAPACITY) {
        if (!s.empty()) {
            // Works on a copy of the word, since s may view the bytes inside m_w.
            uint64_t w = m_w;
            std::memcpy(reinterpret_cast<char*>(&w) + 1 + n, s.data(), s.size());
            // The low byte holds the form and length: "abc" plus "de" writes bytes 4 and 5 of the
            // word and stores length 5 above the three lowest bits.
            w = (w & ~uint64_t{0xFF}) | (Layout::INLINE_TEXT + n + s.size()) << 3;
            m_w = w;
        }
        return *this;
    }
    if (n + s.size() > Layout::MAX_COUNT) throw std::length_error("JSON text too long");
    void* block = JsonBlockCache::Allocate(Layout::TextBlockBytes(n + s.size()));
    const uint32_t field = static_cast<uint32_t>(n + s.size());
    std::memcpy(block, &field, sizeof field);
    char* text = static_cast<char*>(block) + Layout::TEXT_HEADER;
    std::memcpy(text, data(), n);
    std::memcpy(text + n, s.data(), s.size());  // s may be this text's own bytes: still in place
    text[n + s.size()] = '\0';
    Replace(Layout::Of(block, Layout::TEXT));
    return *this;
}

std::string JsonString::Concat(std::string_view a, std::string_view b) {
    std::string r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return r;
}

}  // namespace SVCore::Utils
