#include "core/json/json_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "core/json/json_tree_builder.h"
#include "core/text/text_encoding.h"

namespace SVCore::Utils {

namespace {

using Token = int;

// Character classes of the reader and writer, built once at compile time.
struct CharTables {
    std::array<uint8_t, 256> numberChar{};   // one of "0123456789+-.eE"
    std::array<uint8_t, 256> stringStop{};   // ends a plain run inside a string: '"', '\\', >= 0x80
    std::array<uint8_t, 256> writePlain{};   // written as it is: 0x20..0x7E except '"' and '\\'
    std::array<int8_t, 256> hexValue{};      // -1 for non-hex characters
    constexpr CharTables() {
        for (int c = '0'; c <= '9'; ++c) numberChar[c] = 1;
        numberChar['+'] = numberChar['-'] = numberChar['.'] = numberChar['e'] = numberChar['E'] = 1;
        stringStop['"'] = stringStop['\\'] = 1;
        for (int c = 0x80; c < 256; ++c) stringStop[c] = 1;
        for (int c = 0x20; c <= 0x7E; ++c) writePlain[c] = 1;
        writePlain['"'] = writePlain['\\'] = 0;
        for (int c = 0; c < 256; ++c) hexValue[c] = -1;
        for (int c = '0'; c <= '9'; ++c) hexValue[c] = static_cast<int8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) hexValue[c] = static_cast<int8_t>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) hexValue[c] = static_cast<int8_t>(c - 'A' + 10);
    }
};
constexpr CharTables CHARS{};

// ' ', '\t', '\n' or '\r', in two tests.
constexpr uint64_t BLANKS = uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\n' | uint64_t{1} << '\r';
inline bool IsBlank(unsigned char c) { return c <= ' ' && ((BLANKS >> c) & 1) != 0; }

// Eight bytes at a time: non-zero when some byte of `v` is zero / below `n`.
// Byte positions are read from the low end of a word loaded from memory.
static_assert(std::endian::native == std::endian::little, "word scans assume little-endian byte order");
constexpr uint64_t ONES = 0x0101010101010101ULL;
constexpr uint64_t HIGHS = 0x8080808080808080ULL;
inline uint64_t HasZeroByte(uint64_t v) { return (v - ONES) & ~v & HIGHS; }
inline uint64_t HasByteBelow(uint64_t v, uint8_t n) { return (v - ONES * n) & ~v & HIGHS; }
inline uint64_t Load8(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
// Some byte is '"', '\\' or above 7F (ends a plain run of the reader).
inline uint64_t HasStringStop(uint64_t v) {
    return HasZeroByte(v ^ (ONES * '"')) | HasZeroByte(v ^ (ONES * '\\')) | (v & HIGHS);
}
// Some byte is not written as it is: below 20, '"', '\\', 7F or above.
inline uint64_t HasNonPlain(uint64_t v) {
    return HasByteBelow(v, 0x20) | HasZeroByte(v ^ (ONES * '"')) | HasZeroByte(v ^ (ONES * '\\')) |
           HasZeroByte(v ^ (ONES * 0x7F)) | (v & HIGHS);
}

// First byte at or after `p` whose mask bit is set, scanning eight bytes at a
// time. Only the lowest flagged byte of a word is exact: a borrow of the tests
// runs upwards from a true match and may flag the byte above it. The last
// partial word is read as the overlapping final eight bytes when `lowerBound`
// allows it; the bytes before `p` are shifted out before the test, so a match
// among them (the opening quote, say) cannot flag the byte that follows it.
// The zero bytes shifted in at the top lie past `end` and are clamped away.
template <typename Test, typename Slow>
inline const unsigned char* ScanWords(const unsigned char* p, const unsigned char* end, const unsigned char* lowerBound,
                                      Test test, Slow slow) {
    while (end - p >= 8) {
        const uint64_t mask = test(Load8(p));
        if (mask) return p + (std::countr_zero(mask) >> 3);
        p += 8;
    }
    if (p == end) return p;
    if (end - lowerBound >= 8) {
        const unsigned char* t = end - 8;
        const auto skip = static_cast<unsigned>(p - t);  // 1..7
        const uint64_t mask = test(Load8(t) >> (skip * 8));
        if (!mask) return end;
        return std::min(p + (std::countr_zero(mask) >> 3), end);
    }
    while (p < end && !slow(*p)) ++p;
    return p;
}

inline const char* SkipToStringStop(const char* p, const char* end, const char* begin) {
    auto u = [](const char* c) { return reinterpret_cast<const unsigned char*>(c); };
    const unsigned char* r = ScanWords(u(p), u(end), u(begin), HasStringStop,
                                       [](unsigned char c) { return CHARS.stringStop[c] != 0; });
    return reinterpret_cast<const char*>(r);
}

// ---------------------------------------------------------------- numbers in

// Parses an optionally signed decimal integer whose magnitude is at most
// `maxMagnitude` (negative side may reach maxMagnitude + 1).
bool ParseSignedInteger(std::string_view s, uint64_t maxMagnitude, int64_t& out) {
    bool negative = false;
    std::size_t i = 0;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return false;
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if (magnitude > maxMagnitude + 1) return false;
        out = magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
    } else {
        if (magnitude > maxMagnitude) return false;
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

// 1e0 .. 1e22: the powers of ten a double holds exactly.
constexpr double POW10_EXACT[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Parses a float in the invariant form: sign, digits with an optional decimal
// point (at least one digit), optional exponent. A value too small for a
// float reads as zero; one too large fails.
bool ParseFloat(std::string_view s, bool trailingSignAllowed, float& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    } else if (trailingSignAllowed && !s.empty() && (s.back() == '-' || s.back() == '+')) {
        negative = s.back() == '-';
        s.remove_suffix(1);
    }
    // Validate the grammar and estimate the decimal magnitude for range errors;
    // gather the significant digits (up to 19) for the exact quick path.
    std::size_t i = 0, n = s.size();
    int intDigits = 0, leadingFractionZeros = 0, digits = 0, significant = 0, fractionDigits = 0;
    uint64_t mantissa = 0;
    bool seenNonZero = false;
    auto take = [&](char c) {
        if (c != '0') seenNonZero = true;
        if (seenNonZero && ++significant <= 19) mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
    };
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        take(s[i]);
        if (seenNonZero) ++intDigits;
        ++digits;
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            if (s[i] == '0' && !seenNonZero) ++leadingFractionZeros;
            take(s[i]);
            ++fractionDigits;
            ++digits;
            ++i;
        }
    }
    if (digits == 0) return false;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        if (i == n) return false;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return false;

    // Quick path: digits and a power of ten exact in doubles give the double
    // nearest the value in one operation; its nearest float is the value's
    // unless the double lies exactly halfway between two floats (then, and out
    // of the floats' normal range, the general path decides).
    if (significant <= 19 && mantissa <= (uint64_t{1} << 53)) {
        const long e10 = exponent - fractionDigits;
        if (mantissa == 0) {
            out = negative ? -0.0f : 0.0f;
            return true;
        }
        if (e10 >= -22 && e10 <= 22) {
            double d = static_cast<double>(mantissa);
            d = e10 < 0 ? d / POW10_EXACT[static_cast<std::size_t>(-e10)] : d * POW10_EXACT[static_cast<std::size_t>(e10)];
            const uint64_t bits = std::bit_cast<uint64_t>(d);
            constexpr uint64_t HALF_FLOAT_STEP = uint64_t{1} << 28;  // of the 29 bits a float drops
            if (d > 1e-37 && d < 1e38 && (bits & (2 * HALF_FLOAT_STEP - 1)) != HALF_FLOAT_STEP) {
                const auto f = static_cast<float>(d);
                out = negative ? -f : f;
                return true;
            }
        }
    }

    float value = 0.0f;
    auto res = std::from_chars(s.data(), s.data() + n, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        const long magnitude = (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
        if (!seenNonZero || magnitude <= 0) value = 0.0f;  // underflow reads as zero
        else return false;
    } else if (res.ec != std::errc() || res.ptr != s.data() + n) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

// ---------------------------------------------------------------- reader

class Reader : JsonTokens {
public:
    Reader(std::string_view text, const JsonReadRules& rules)
        : m_begin(text.data()),
          m_p(text.data()),
          m_end(text.data() + text.size()),
          m_rules(rules),
          m_builder(text.size()) {}

    JsonDecodeResult Run() {
        JsonDecodeResult result;
        ParseValue(Place{&result.value});
        result.success = m_ok;
        if (!m_ok && !(m_rules.failedNumberReadsAsZero && result.value.IsNumber())) result.value = JsonValue();
        // Keep the scratch stacks of a worker thread from holding on to the
        // memory of one huge answer.
        constexpr std::size_t KEEP = 4096;
        if (s_members.capacity() > KEEP) std::vector<JsonTable::Member>().swap(s_members);
        if (s_elements.capacity() > KEEP) std::vector<JsonValue>().swap(s_elements);
        if (s_text.capacity() > KEEP) std::string().swap(s_text);
        return result;
    }

private:
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    const JsonReadRules& m_rules;
    JsonTreeBuilder m_builder;
    bool m_ok = true;
    std::size_t m_depth = 0;

    static thread_local std::vector<JsonTable::Member> s_members;
    static thread_local std::vector<JsonValue> s_elements;
    // A text with escapes or bytes to replace is built here first.
    static thread_local std::string s_text;

    void Fail() { m_ok = false; }

    void SkipBlanks() {
        while (m_p < m_end && IsBlank(static_cast<unsigned char>(*m_p))) ++m_p;
    }

    // The literal at the reader (true, false or null), or TOKEN_NONE.
    Token Literal() const {
        const std::size_t left = static_cast<std::size_t>(m_end - m_p);
        if (left >= 5 && std::memcmp(m_p, "false", 5) == 0) return TOKEN_FALSE;
        if (left >= 4 && std::memcmp(m_p, "true", 4) == 0) return TOKEN_TRUE;
        if (left >= 4 && std::memcmp(m_p, "null", 4) == 0) return TOKEN_NULL;
        return TOKEN_NONE;
    }

    // Each value is built where it is kept: `place()` answers the none value
    // to fill (the result, or a slot on a scratch stack). It is asked again
    // once a nested container is complete, as the stacks may have moved; so no
    // node is built aside and copied right after.
    struct Place {
        JsonValue* result = nullptr;  // the result itself, or else
        bool member = false;          // a member's value on s_members, or an element on s_elements
        std::size_t slot = 0;
        JsonValue& operator()() const { return result ? *result : member ? s_members[slot].second : s_elements[slot]; }
    };

    // Dispatches on the value's first character: strings, numbers and
    // containers by a test each, in the order documents hold them most.
    void ParseValue(const Place& place) {
        SkipBlanks();
        if (m_p == m_end) return Fail();
        const char c = *m_p;
        if (c == '"') {
            if (!ParseString(place())) Fail();
            return;
        }
        if ((c >= '0' && c <= '9') || c == '-') return ParseNumber(place());
        if (c == '{') return ParseObject(place);
        if (c == '[') return ParseArray(place);
        switch (Literal()) {
            case TOKEN_TRUE: m_p += 4; Emplace(place(), true); return;
            case TOKEN_FALSE: m_p += 5; Emplace(place(), false); return;
            case TOKEN_NULL: m_p += 4; return;
            default: Fail(); return;
        }
    }

    template <typename Text, typename... Args>
    static void Emplace(Text& out, Args&&... args) {
        out.~Text();
        new (&out) Text(std::forward<Args>(args)...);
    }

    // Members and elements are gathered on per-thread scratch stacks and moved
    // into their container once it is complete, so every container is
    // allocated once at its final size.
    void ParseObject(const Place& place) {
        ++m_p;  // '{'
        if (++m_depth > m_rules.maxDepth) return Fail();
        auto& scratch = s_members;
        const std::size_t base = scratch.size();
        const std::size_t keysApart = m_builder.KeysApart();
        for (;;) {
            SkipBlanks();
            // A member name must be a string; anything else but a comma or
            // the closing brace (the end of the text included) fails the object.
            if (m_p == m_end) return FailAndDrop(scratch, base);
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            if (*m_p != '"') return FailAndDrop(scratch, base);
            const std::size_t slot = scratch.size();
            scratch.emplace_back();
            if (!ParseString(scratch[slot].first)) return FailAndDrop(scratch, base);
            SkipBlanks();
            if (m_p == m_end || *m_p != ':') return FailAndDrop(scratch, base);
            ++m_p;
            ParseValue(Place{nullptr, true, slot});
            if (!m_ok) return FailAndDrop(scratch, base);
        }
        --m_depth;
        // Later duplicates replace earlier values in place.
        Emplace(place(), m_builder.Table(std::span(scratch).subspan(base), keysApart));
        scratch.resize(base);
    }

    void ParseArray(const Place& place) {
        ++m_p;  // '['
        if (++m_depth > m_rules.maxDepth) return Fail();
        auto& scratch = s_elements;
        const std::size_t base = scratch.size();
        for (;;) {
            SkipBlanks();
            if (m_p == m_end) return FailAndDrop(scratch, base);
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            // Anything else is a value, or fails as one.
            const std::size_t slot = scratch.size();
            scratch.emplace_back();
            ParseValue(Place{nullptr, false, slot});
            if (!m_ok) return FailAndDrop(scratch, base);
        }
        --m_depth;
        Emplace(place(), m_builder.List(std::span(scratch).subspan(base)));
        scratch.resize(base);
    }

    template <typename Stack>
    void FailAndDrop(Stack& stack, std::size_t base) {
        stack.resize(base);
        Fail();
    }

    bool ReadHex4(uint32_t& out) {
        if (m_end - m_p < 4) return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int8_t h = CHARS.hexValue[static_cast<unsigned char>(m_p[i])];
            if (h < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(h);
        }
        m_p += 4;
        out = v;
        return true;
    }

    // A member's key (read into a JsonString) or a value's text.
    template <typename Text>
    JsonString Build(std::string_view text) {
        if constexpr (std::is_same_v<Text, JsonString>) return m_builder.Key(text);
        else return m_builder.Text(text);
    }

    // At the opening quote. Sets `out` (an empty text or a none value) to the decoded text;
    // false on failure. A text of plain bytes and valid UTF-8 is taken from
    // the input in one piece; one with escapes or bytes to replace is built in
    // the scratch text first.
    template <typename Text>
    bool ParseString(Text& out) {
        ++m_p;
        const char* run = m_p;
        for (;;) {
            m_p = SkipToStringStop(m_p, m_end, m_begin);
            if (m_p == m_end) return false;  // no closing quote
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                Emplace(out, Build<Text>(std::string_view(run, static_cast<std::size_t>(m_p - run))));
                ++m_p;
                return true;
            }
            if (c < 0x80) break;
            const std::size_t len = TextEncoding::ValidSequenceLength(reinterpret_cast<const unsigned char*>(m_p),
                                                                      reinterpret_cast<const unsigned char*>(m_end));
            if (len == 0) break;
            m_p += len;
        }
        std::string& text = s_text;
        text.clear();
        if (!ParseEscapedString(run, text)) return false;
        Emplace(out, Build<Text>(text));
        return true;
    }

    // The rest of a string from `run` (its plain part, up to m_p) on.
    bool ParseEscapedString(const char* run, std::string& out) {
        while (m_p < m_end) {
            m_p = SkipToStringStop(m_p, m_end, m_begin);
            if (m_p == m_end) break;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.append(run, static_cast<std::size_t>(m_p - run));
                ++m_p;
                return true;
            }
            if (c >= 0x80) {
                auto p = reinterpret_cast<const unsigned char*>(m_p);
                auto end = reinterpret_cast<const unsigned char*>(m_end);
                const std::size_t len = TextEncoding::ValidSequenceLength(p, end);
                if (len > 0) {
                    m_p += len;  // valid UTF-8 stays in the run
                } else {
                    out.append(run, static_cast<std::size_t>(m_p - run));
                    TextEncoding::DecodeNext(p, end);
                    m_p = reinterpret_cast<const char*>(p);
                    TextEncoding::AppendUtf8(out, TextEncoding::REPLACEMENT_CHARACTER);
                    run = m_p;
                }
                continue;
            }
            // Backslash escape.
            out.append(run, static_cast<std::size_t>(m_p - run));
            if (m_end - m_p < 2) return false;  // the text ends inside the escape
            const char e = m_p[1];
            m_p += 2;
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t unit;
                    if (!ReadHex4(unit)) return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // lone low surrogate
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t low;
                        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
                        m_p += 2;
                        if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    TextEncoding::AppendUtf8(out, unit);
                    break;
                }
                default: break;  // unknown escape: both characters dropped
            }
            run = m_p;
        }
        return false;  // no closing quote
    }

    // Sets `out` (a none value) to the number; a malformed one fails and
    // leaves 0 of its rule's type.
    void ParseNumber(JsonValue& out) {
        const char* start = m_p;
        // Most numbers are integers of a few digits: read in one pass when
        // the digits (at most 18, so no overflow) are followed by a character
        // that cannot continue a number; the rest take the general path.
        {
            const char* p = m_p + (*m_p == '-');
            const char* digits = p;
            uint64_t magnitude = 0;
            while (p < m_end && static_cast<unsigned char>(*p - '0') <= 9) {
                magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
                ++p;
            }
            const auto count = static_cast<std::size_t>(p - digits);
            if (count - 1 < 18 && (p == m_end || !CHARS.numberChar[static_cast<unsigned char>(*p)])) {
                m_p = p;
                const auto v = *start == '-' ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
                const auto size = static_cast<std::size_t>(p - start);
                if (size <= 9 || (size <= 11 && v >= -INT32_MAX && v <= INT32_MAX))
                    return Emplace(out, static_cast<int32_t>(v));
                return Emplace(out, v);
            }
        }
        bool hasDot = false, hasLowerE = false;
        while (m_p < m_end && CHARS.numberChar[static_cast<unsigned char>(*m_p)]) {
            hasDot |= *m_p == '.';
            hasLowerE |= *m_p == 'e';
            ++m_p;
        }
        const std::string_view text(start, static_cast<std::size_t>(m_p - start));
        if (hasDot || (m_rules.lowerCaseExponentIsFloat && hasLowerE)) {
            float f = 0.0f;
            if (!ParseFloat(text, m_rules.trailingSignAllowed, f)) {
                m_ok = false;
                f = 0.0f;
            }
            return Emplace(out, f);
        }
        int64_t v = 0;
        if (text.size() <= 9) {
            if (!ParseSignedInteger(text, INT32_MAX, v)) {
                m_ok = false;
                v = 0;
            }
            return Emplace(out, static_cast<int32_t>(v));
        }
        if (!ParseSignedInteger(text, INT64_MAX, v)) {
            m_ok = false;
            return text.size() <= 11 ? Emplace(out, int32_t{0}) : Emplace(out, int64_t{0});
        }
        if (text.size() <= 11 && v >= -INT32_MAX && v <= INT32_MAX) return Emplace(out, static_cast<int32_t>(v));
        Emplace(out, v);
    }
};

thread_local std::vector<JsonTable::Member> Reader::s_members;
thread_local std::vector<JsonValue> Reader::s_elements;
thread_local std::string Reader::s_text;

// ---------------------------------------------------------------- writer

// Output buffer: a per-thread scratch area written through a pointer, so
// single characters cost no capacity checks of their own and nothing is
// zero-filled; Finish() appends the text to the caller's string in one copy.
class Sink {
public:
    explicit Sink(std::string& out) : m_out(out), m_buf(s_buffer) {
        if (m_buf.capacity < INITIAL) Reallocate(INITIAL, 0);
        m_cur = m_buf.data.get();
        m_end = m_cur + m_buf.capacity;
    }
    ~Sink() {
        if (m_buf.capacity > KEEP) m_buf = Buffer{};  // do not hold on to the memory of one huge text
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void Finish() { m_out.append(m_buf.data.get(), static_cast<std::size_t>(m_cur - m_buf.data.get())); }

    // At least n writable characters at the returned pointer.
    char* Room(std::size_t n) {
        if (static_cast<std::size_t>(m_end - m_cur) < n) [[unlikely]]
            Grow(n);
        return m_cur;
    }
    void Commit(char* end) { m_cur = end; }
    void Put(char c) { *Room(1) = c, ++m_cur; }
    void Put(const char* p, std::size_t n) {
        std::memcpy(Room(n), p, n);
        m_cur += n;
    }

private:
    static constexpr std::size_t INITIAL = 8192;
    static constexpr std::size_t KEEP = 1u << 20;
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
    };
    static thread_local Buffer s_buffer;

    void Reallocate(std::size_t capacity, std::size_t used) {
        auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
        if (used > 0) std::memcpy(bigger.get(), m_buf.data.get(), used);
        m_buf.data = std::move(bigger);
        m_buf.capacity = capacity;
    }
    [[gnu::noinline]] void Grow(std::size_t n) {
        const std::size_t used = static_cast<std::size_t>(m_cur - m_buf.data.get());
        Reallocate(std::max(m_buf.capacity * 2, used + n), used);
        m_cur = m_buf.data.get() + used;
        m_end = m_buf.data.get() + m_buf.capacity;
    }

    std::string& m_out;
    Buffer& m_buf;
    char* m_cur;
    char* m_end;
};

thread_local Sink::Buffer Sink::s_buffer;

constexpr char HEX_DIGITS[] = "0123456789abcdef";

char* PutUnitEscape(char* w, uint32_t unit) {
    w[0] = '\\';
    w[1] = 'u';
    w[2] = HEX_DIGITS[(unit >> 12) & 0xF];
    w[3] = HEX_DIGITS[(unit >> 8) & 0xF];
    w[4] = HEX_DIGITS[(unit >> 4) & 0xF];
    w[5] = HEX_DIGITS[unit & 0xF];
    return w + 6;
}

inline const unsigned char* SkipPlain(const unsigned char* p, const unsigned char* end, bool mayOverlap) {
    return ScanWords(p, end, mayOverlap ? end - 8 : end, HasNonPlain,
                     [](unsigned char c) { return CHARS.writePlain[c] == 0; });
}

// Worst case of a written string: every byte a six-character escape.
inline std::size_t StringRoom(std::string_view text) { return text.size() * 6 + 2; }

// Writes the quoted string at `w` (StringRoom characters must be free) and
// answers the end.
char* PutString(char* w, std::string_view text) {
    *w++ = '"';
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    auto end = p + text.size();
    while (p < end) {
        const unsigned char* run = p;
        p = SkipPlain(p, end, text.size() >= 8);
        if (p != run) {
            std::memcpy(w, run, static_cast<std::size_t>(p - run));
            w += p - run;
        }
        if (p == end) break;
        const unsigned char c = *p;
        char short_escape = 0;
        switch (c) {
            case '"': short_escape = '"'; break;
            case '\\': short_escape = '\\'; break;
            case '\b': short_escape = 'b'; break;
            case '\t': short_escape = 't'; break;
            case '\n': short_escape = 'n'; break;
            case '\f': short_escape = 'f'; break;
            case '\r': short_escape = 'r'; break;
            default: break;
        }
        if (short_escape != 0) {
            w[0] = '\\';
            w[1] = short_escape;
            w += 2;
            ++p;
        } else if (c < 0x80) {
            w = PutUnitEscape(w, c);
            ++p;
        } else {
            const char32_t cp = TextEncoding::DecodeNext(p, end);
            if (cp > 0xFFFF) {
                w = PutUnitEscape(w, 0xD800 + ((cp - 0x10000) >> 10));
                w = PutUnitEscape(w, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                w = PutUnitEscape(w, cp);
            }
        }
    }
    *w++ = '"';
    return w;
}

void WriteString(std::string_view text, Sink& sink) { sink.Commit(PutString(sink.Room(StringRoom(text)), text)); }

constexpr std::array<unsigned __int128, 39> POW10_128 = [] {
    std::array<unsigned __int128, 39> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();
// 1e-20 .. 1e20 (index i is 10^(i-20)); only a hint, exactness not needed.
constexpr std::array<double, 41> POW10_DOUBLE = {
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
    1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20};
constexpr std::array<uint64_t, 20> POW10_64 = [] {
    std::array<uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();
constexpr uint64_t TEN_14 = 100000000000000ULL;
constexpr uint64_t TEN_15 = 1000000000000000ULL;

int BitLength(unsigned __int128 v) {
    const auto hi = static_cast<uint64_t>(v >> 64);
    if (hi != 0) return 128 - std::countl_zero(hi);
    return 64 - std::countl_zero(static_cast<uint64_t>(v));
}

bool RoundGeneral(uint64_t m, int q, int k, uint64_t& quotient, bool& roundUp);

// The exact value of a positive finite double rounded to 15 significant
// digits (half to even): value ~ digits * 10^(exp10 - 14), digits in
// [1e14, 1e15). Done in 128-bit integers; false when the value's range needs
// more bits, and the caller takes the general path.
bool RoundTo15Digits(double value, uint64_t& digits, int& exp10) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int biased = static_cast<int>(bits >> 52);  // sign bit is clear
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int q;
    if (biased == 0) {
        q = -1074;  // subnormal
    } else {
        m |= uint64_t{1} << 52;
        q = biased - 1075;
    }
    const int tz = std::countr_zero(m);
    m >>= tz;
    q += tz;  // value == m * 2^q exactly
    // Decimal exponent estimate from the binary one (log10(2) ~ 78913 / 2^18);
    // the loop below corrects it by one when needed.
    const int e2 = q + (63 - std::countl_zero(m));  // value in [2^e2, 2^(e2+1))
    int e = (e2 * 78913) >> 18;
    // The estimate is the exponent or one below it; nudge it for the common range.
    if (e >= -20 && e < 20 && value >= POW10_DOUBLE[static_cast<std::size_t>(e + 21)]) ++e;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int k = 14 - e;  // digits = value * 10^k
        uint64_t quotient;
        bool roundUp;
        if (q < 0 && q >= -127 && k >= 0 && k <= 19) {
            // The common case (fractions, and most values of a float): one
            // 64 x 64 -> 128 multiply and a shift.
            const unsigned __int128 num = static_cast<unsigned __int128>(m) * POW10_64[static_cast<std::size_t>(k)];
            const int shift = -q;
            const unsigned __int128 q128 = num >> shift;
            if (q128 >> 64) return false;
            quotient = static_cast<uint64_t>(q128);
            const unsigned __int128 rem = num & ((static_cast<unsigned __int128>(1) << shift) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            roundUp = rem > half || (rem == half && (quotient & 1) != 0);
        } else if (!RoundGeneral(m, q, k, quotient, roundUp)) {
            return false;
        }
        if (quotient < TEN_14) {
            --e;
            continue;
        }
        if (quotient >= TEN_15) {
            ++e;
            continue;
        }
        if (roundUp && ++quotient == TEN_15) {
            quotient = TEN_14;
            ++e;
        }
        digits = quotient;
        exp10 = e;
        return true;
    }
    return false;
}

// quotient = floor(m * 2^q * 10^k) with the rounding direction (half to
// even); false when the operands need more than 128 bits.
bool RoundGeneral(uint64_t m, int q, int k, uint64_t& quotient, bool& roundUp) {
    unsigned __int128 num = m;
    int shift = 0;
    if (q >= 0) {
        if (BitLength(num) + q > 127) return false;
        num <<= q;
    } else {
        shift = -q;
    }
    if (k >= 0) {
        if (k > 38 || BitLength(num) + BitLength(POW10_128[static_cast<std::size_t>(k)]) > 127) return false;
        num *= POW10_128[static_cast<std::size_t>(k)];
        if (shift == 0) {
            if (num >> 64) return false;
            quotient = static_cast<uint64_t>(num);
            roundUp = false;
        } else {
            if (shift > 126) return false;
            const unsigned __int128 q128 = num >> shift;
            if (q128 >> 64) return false;
            quotient = static_cast<uint64_t>(q128);
            const unsigned __int128 rem = num & ((static_cast<unsigned __int128>(1) << shift) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
            roundUp = rem > half || (rem == half && (quotient & 1) != 0);
        }
    } else {
        if (-k > 38) return false;
        const unsigned __int128 p = POW10_128[static_cast<std::size_t>(-k)];
        if (BitLength(p) + shift > 126) return false;
        const unsigned __int128 den = p << shift;
        const unsigned __int128 q128 = num / den;
        if (q128 >> 64) return false;
        quotient = static_cast<uint64_t>(q128);
        const unsigned __int128 rem2 = (num % den) * 2;
        roundUp = rem2 > den || (rem2 == den && (quotient & 1) != 0);
    }
    return true;
}

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(char* w, uint32_t v) { std::memcpy(w, DIGIT_PAIRS + 2 * v, 2); }

// Four digits of v < 10000.
inline void Write4Digits(char* w, uint32_t v) {
    WritePair(w, v / 100);
    WritePair(w + 2, v % 100);
}

// Exactly 15 digits of v in [1e14, 1e15), in independent halves.
inline void Write15Digits(uint64_t v, char* w) {
    const auto hi = static_cast<uint32_t>(v / 100000000);  // 7 digits
    const auto lo = static_cast<uint32_t>(v % 100000000);  // 8 digits
    w[0] = static_cast<char>('0' + hi / 1000000);
    const uint32_t hiRest = hi % 1000000;
    WritePair(w + 1, hiRest / 10000);
    Write4Digits(w + 3, hiRest % 10000);
    Write4Digits(w + 7, lo / 10000);
    Write4Digits(w + 11, lo % 10000);
}

void WriteNumber(double value, Sink& sink) {
    if (!std::isfinite(value)) {
        sink.Put("null", 4);
        return;
    }
    char* w = sink.Room(32);
    if (value == 0.0) {
        *w = '0';
        sink.Commit(w + 1);
        return;
    }
    // Whole numbers below 1e15 are their own integer digits.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        sink.Commit(std::to_chars(w, w + 32, static_cast<int64_t>(value)).ptr);
        return;
    }
    const bool negative = value < 0;
    char digits[24];
    int count = 0;
    int exponent = 0;
    uint64_t rounded = 0;
    if (RoundTo15Digits(negative ? -value : value, rounded, exponent)) {
        Write15Digits(rounded, digits);
        count = 15;
    } else {
        // General path: "-d.dddddddddddddde+XX".
        char buf[40];
        auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
        const char* p = buf + (negative ? 1 : 0);
        const char* end = res.ptr;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.') digits[count++] = *p;
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    }
    while (count > 1 && digits[count - 1] == '0') --count;

    if (negative) *w++ = '-';
    if (exponent > -5 && exponent < 15) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i) *w++ = i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                *w++ = '.';
                for (int i = exponent + 1; i < count; ++i) *w++ = digits[i];
            }
        } else {
            *w++ = '0';
            *w++ = '.';
            for (int i = 0; i < -exponent - 1; ++i) *w++ = '0';
            for (int i = 0; i < count; ++i) *w++ = digits[i];
        }
    } else {
        // The exponent form always carries a fraction: both readers take a
        // number without "." and with "E" for a malformed integer, so "1E+16"
        // would not read back (a saved bucket holding it would be lost).
        *w++ = digits[0];
        *w++ = '.';
        if (count > 1) {
            for (int i = 1; i < count; ++i) *w++ = digits[i];
        } else {
            *w++ = '0';
        }
        *w++ = 'E';
        *w++ = exponent < 0 ? '-' : '+';
        int e = exponent < 0 ? -exponent : exponent;
        if (e >= 100) {
            *w++ = static_cast<char>('0' + e / 100);
            e %= 100;
        }
        *w++ = static_cast<char>('0' + e / 10);
        *w++ = static_cast<char>('0' + e % 10);
    }
    sink.Commit(w);
}

template <typename Int>
void WriteInteger(Int v, Sink& sink) {
    char* w = sink.Room(24);
    sink.Commit(std::to_chars(w, w + 24, v).ptr);
}

class Writer {
public:
    explicit Writer(std::string& out) : m_sink(out) {}
    void Finish() { m_sink.Finish(); }

    bool Value(const JsonValue& v, bool pretty, int level, std::size_t depth) {
        switch (v.GetKind()) {
            case JsonValue::Kind::String: WriteString(v.AsString(), m_sink); return true;
            case JsonValue::Kind::Table: return Object(v.AsTable(), pretty, level, depth + 1);
            case JsonValue::Kind::List: return List(v.AsList(), depth + 1);
            case JsonValue::Kind::Int: WriteInteger(v.AsInt(), m_sink); return true;
            case JsonValue::Kind::Long: {
                const int64_t l = v.AsLong();
                // Up to 15 digits the general format is the plain integer.
                if (l > -1000000000000000LL && l < 1000000000000000LL) WriteInteger(l, m_sink);
                else WriteNumber(static_cast<double>(l), m_sink);
                return true;
            }
            case JsonValue::Kind::Float: WriteNumber(static_cast<double>(v.AsFloat()), m_sink); return true;
            case JsonValue::Kind::Double: WriteNumber(v.AsDouble(), m_sink); return true;
            case JsonValue::Kind::None: m_sink.Put("null", 4); return true;
            case JsonValue::Kind::Bool:
                if (v.AsBool()) m_sink.Put("true", 4);
                else m_sink.Put("false", 5);
                return true;
            case JsonValue::Kind::Unsupported: return false;
        }
        return false;
    }

private:
    Sink m_sink;

    // Lists are always written compact, whatever the form of their parent.
    bool List(const JsonList& list, std::size_t depth) {
        if (depth > JsonCodec::MAX_DEPTH) return false;
        m_sink.Put('[');
        bool first = true;
        for (const auto& e : list) {
            if (!first) m_sink.Put(", ", 2);
            first = false;
            if (!Value(e, false, 0, depth)) return false;
        }
        m_sink.Put(']');
        return true;
    }

    void Indent(int units) {
        const std::size_t n = static_cast<std::size_t>(units) * 3;
        std::memset(m_sink.Room(n), ' ', n);
        m_sink.Commit(m_sink.Room(0) + n);
    }

    bool Object(const JsonTable& table, bool pretty, int level, std::size_t depth) {
        if (depth > JsonCodec::MAX_DEPTH) return false;
        m_sink.Put('{');
        if (pretty) m_sink.Put('\n');
        bool first = true;
        for (const auto& [key, value] : table) {
            if (pretty) {
                if (!first) m_sink.Put(",\n", 2);
                Indent(level + 1);
                WriteString(key, m_sink);
                m_sink.Put(": ", 2);
            } else {
                // Separator, key and colon in one go.
                char* w = m_sink.Room(StringRoom(key) + 3);
                if (!first) {
                    w[0] = ',';
                    w[1] = ' ';
                    w += 2;
                }
                w = PutString(w, key);
                *w++ = ':';
                m_sink.Commit(w);
            }
            first = false;
            if (!Value(value, pretty, level + 1, depth)) return false;
        }
        if (pretty) {
            m_sink.Put('\n');
            Indent(level);
        }
        m_sink.Put('}');
        return true;
    }
};

}  // namespace

JsonDecodeResult JsonCodec::Decode(std::string_view text, const JsonReadRules& rules) {
    return Reader(text, rules).Run();
}

bool JsonCodec::Encode(const JsonValue& value, bool pretty, std::string& out) {
    Writer writer(out);
    const bool ok = writer.Value(value, pretty, 0, 0);
    writer.Finish();
    return ok;
}

std::optional<std::string> JsonCodec::Encode(const JsonValue& value, bool pretty) {
    std::string out;
    if (!Encode(value, pretty, out)) return std::nullopt;
    return out;
}

void JsonCodec::AppendNumber(double value, std::string& out) {
    Sink sink(out);
    WriteNumber(value, sink);
    sink.Finish();
}

void JsonCodec::AppendString(std::string_view text, std::string& out) {
    Sink sink(out);
    WriteString(text, sink);
    sink.Finish();
}

}  // namespace SVCore::Utils
