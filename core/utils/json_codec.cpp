/*
 * Reads JSON text into JsonValue trees and writes them back. Decode runs a recursive Reader with a
 * single cursor: LookAhead names the next token, the Parse functions consume it, and the m_ok
 * flag, once cleared, ends the walk. Encode runs a Writer that appends to one string and uses the
 * public AppendString and AppendNumber for leaves. Both sides count nesting against a limit,
 * because each level uses stack. The reader does not look at text after the first value.
 */
#include "core/utils/json_codec.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/utils/text_encoding.h"

namespace SVCore::Utils {

namespace {

// TOKEN_NUMBER promises a first character of '-' or a digit, not a valid number. TOKEN_NONE stands
// for both the end of the text and an unrecognised character.
enum Token {
    TOKEN_NONE = 0,
    TOKEN_CURLY_OPEN,
    TOKEN_CURLY_CLOSE,
    TOKEN_SQUARED_OPEN,
    TOKEN_SQUARED_CLOSE,
    TOKEN_COLON,
    TOKEN_COMMA,
    TOKEN_STRING,
    TOKEN_NUMBER,
    TOKEN_TRUE,
    TOKEN_FALSE,
    TOKEN_NULL
};

// Character classes of the reader and writer, built once at compile time.
struct CharTables {
    std::array<uint8_t, 256> numberChar{};   // one of "0123456789+-.eE"
    std::array<uint8_t, 256> stringStop{};   // ends a plain run inside a string: '"', '\\', >= 0x80
    std::array<uint8_t, 256> writePlain{};   // written as it is: 0x20..0x7E except '"' and '\\'
    std::array<int8_t, 256> hexValue{};      // -1 for non-hex characters
    constexpr CharTables() {
        for (int c = '0'; c <= '9'; ++c) numberChar[c] = 1;
        numberChar['+'] = numberChar['-'] = numberChar['.'] = numberChar['e'] = numberChar['E'] = 1;
        // Control characters are not stops, so a raw line feed inside a string is taken as text.
        stringStop['"'] = stringStop['\\'] = 1;
        for (int c = 0x80; c < 256; ++c) stringStop[c] = 1;
        for (int c = 0x20; c <= 0x7E; ++c) writePlain[c] = 1;
        // Must follow the range fill above, which set both to 1.
        writePlain['"'] = writePlain['\\'] = 0;
        // The -1 fill goes first; the loops below then overwrite the digits and both cases of the
        // letters.
        for (int c = 0; c < 256; ++c) hexValue[c] = -1;
        for (int c = '0'; c <= '9'; ++c) hexValue[c] = static_cast<int8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) hexValue[c] = static_cast<int8_t>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) hexValue[c] = static_cast<int8_t>(c - 'A' + 10);
    }
};
constexpr CharTables CHARS{};

// JSON's four blanks; isspace would also accept a vertical tab and a form feed.
inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
    // An empty text or a lone sign has no digits and fails.
    if (i == s.size()) return false;
    uint64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Checks before multiplying, as unsigned wrap-around would go unnoticed. For digit 5 the
        // largest magnitude let through is 1844674407370955161, which gives exactly 2^64 - 1; with
        // digit 6 the same magnitude fails.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if (magnitude > maxMagnitude + 1) return false;
        // Magnitude 2^63 does not fit int64_t, so it is negated in two steps: -9223372036854775807
        // - 1. Zero is kept apart because magnitude - 1 would wrap.
        out = magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
    } else {
        if (magnitude > maxMagnitude) return false;
        out = static_cast<int64_t>(magnitude);
    }
    return true;
}

// Parses a float in the invariant form: sign, digits with an optional decimal
// point (at least one digit), optional exponent. A value too small for a
// float reads as zero; one too large fails.
bool ParseFloat(std::string_view s, bool trailingSignAllowed, float& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        // from_chars does not accept a leading '+', so the sign is taken off here and applied at
        // the end.
        s.remove_prefix(1);
    } else if (trailingSignAllowed && !s.empty() && (s.back() == '-' || s.back() == '+')) {
        // With the rule on, "5.0-" reads as -5.0.
        negative = s.back() == '-';
        s.remove_suffix(1);
    }
    // Validate the grammar and estimate the decimal magnitude for range errors.
    std::size_t i = 0, n = s.size();
    // intDigits counts integer digits from the first non-zero one, and leadingFractionZeros the
    // zeros between the point and the first non-zero digit. 0012.5 gives 2 and 0; 0.005 gives 0
    // and 2.
    int intDigits = 0, leadingFractionZeros = 0, digits = 0;
    bool seenNonZero = false;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        if (s[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intDigits;
        ++digits;
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            if (s[i] != '0') seenNonZero = true;
            else if (!seenNonZero) ++leadingFractionZeros;
            ++digits;
            ++i;
        }
    }
    // Passes "5." and ".5" but not "." alone.
    if (digits == 0) return false;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        if (i == n) return false;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            // Digits past the cap are consumed without being added, so the exponent stays below
            // 1000000 and cannot overflow.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (expNegative) exponent = -exponent;
    }
    if (i != n) return false;

    float value = 0.0f;
    auto res = std::from_chars(s.data(), s.data() + n, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow with the same code, so the place of the first
        // significant digit decides. 1.0e50 gives 1 + 50 = 51 and fails; 0.001e-60 gives -2 - 60 =
        // -62 and reads as zero.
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

class Reader {
public:
    // Keeps pointers into the text and a reference to the rules, so both must outlive the Reader;
    // Decode builds and runs it in one expression.
    Reader(std::string_view text, const JsonReadRules& rules)
        : m_p(text.data()), m_end(text.data() + text.size()), m_rules(rules) {}

    JsonDecodeResult Run() {
        JsonDecodeResult result;
        result.value = ParseValue();
        result.success = m_ok;
        // A failed parse yields an empty value. The exception is a number at the top level under
        // failedNumberReadsAsZero: "1-2" then gives integer 0 with success still false. A bad
        // number inside an object or array is already replaced by Fail.
        if (!m_ok && !(m_rules.failedNumberReadsAsZero && result.value.IsNumber())) result.value = JsonValue();
        return result;
    }

private:
    const char* m_p;
    const char* m_end;
    const JsonReadRules& m_rules;
    // Stays false once cleared. Containers test it after each ParseValue, since the returned value
    // cannot tell a JSON null from a failure.
    bool m_ok = true;
    // Containers open around the cursor. Failure paths do not lower it, because parsing ends
    // there.
    std::size_t m_depth = 0;

    JsonValue Fail() {
        m_ok = false;
        return JsonValue();
    }

    void SkipBlanks() {
        while (m_p < m_end && IsBlank(static_cast<unsigned char>(*m_p))) ++m_p;
    }

    // The next token without consuming it (blanks before it are skipped).
    Token LookAhead() {
        SkipBlanks();
        if (m_p == m_end) return TOKEN_NONE;
        switch (*m_p) {
            case '{': return TOKEN_CURLY_OPEN;
            case '}': return TOKEN_CURLY_CLOSE;
            case '[': return TOKEN_SQUARED_OPEN;
            case ']': return TOKEN_SQUARED_CLOSE;
            case ':': return TOKEN_COLON;
            case ',': return TOKEN_COMMA;
            case '"': return TOKEN_STRING;
            // '+' and '.' may occur inside a number but do not start one, so "+1" fails.
            case '-':
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9': return TOKEN_NUMBER;
            default: break;
        }
        // The length tests keep memcmp inside the text. The character after a word is not
        // examined, so "truex" yields TOKEN_TRUE and leaves the x for the caller.
        const std::size_t left = static_cast<std::size_t>(m_end - m_p);
        if (left >= 5 && std::memcmp(m_p, "false", 5) == 0) return TOKEN_FALSE;
        if (left >= 4 && std::memcmp(m_p, "true", 4) == 0) return TOKEN_TRUE;
        if (left >= 4 && std::memcmp(m_p, "null", 4) == 0) return TOKEN_NULL;
        return TOKEN_NONE;
    }

    JsonValue ParseValue() {
        // Consumes exactly one value. A comma, colon or closing bracket cannot begin one and
        // fails.
        switch (LookAhead()) {
            case TOKEN_STRING: {
                std::string s;
                if (!ParseString(s)) return Fail();
                return JsonValue(std::move(s));
            }
            case TOKEN_NUMBER: return ParseNumber();
            case TOKEN_CURLY_OPEN: return ParseObject();
            case TOKEN_SQUARED_OPEN: return ParseArray();
            case TOKEN_TRUE: m_p += 4; return JsonValue(true);
            case TOKEN_FALSE: m_p += 5; return JsonValue(false);
            case TOKEN_NULL: m_p += 4; return JsonValue();
            default: return Fail();
        }
    }

    JsonValue ParseObject() {
        ++m_p;  // '{'
        // Tested before any member is read, which bounds the recursion: with maxDepth 2, a third
        // nested container fails at its opening bracket.
        if (++m_depth > m_rules.maxDepth) return Fail();
        JsonTable table;
        for (;;) {
            const Token t = LookAhead();
            // Commas are skipped wherever a name could stand and are not required: {,"a":1,,"b":2}
            // and {"a":1 "b":2} both read as two members.
            if (t == TOKEN_COMMA) {
                ++m_p;
                continue;
            }
            if (t == TOKEN_CURLY_CLOSE) {
                ++m_p;
                break;
            }
            // A member name must be a string; anything else (the end of the
            // text included) fails the object.
            if (t != TOKEN_STRING) return Fail();
            std::string name;
            if (!ParseString(name)) return Fail();
            if (LookAhead() != TOKEN_COLON) return Fail();
            ++m_p;
            JsonValue value = ParseValue();
            if (!m_ok) return Fail();
            table.Set(std::move(name), std::move(value));
        }
        --m_depth;
        return JsonValue(std::move(table));
    }

    JsonValue ParseArray() {
        ++m_p;  // '['
        if (++m_depth > m_rules.maxDepth) return Fail();
        JsonList list;
        for (;;) {
            const Token t = LookAhead();
            if (t == TOKEN_COMMA) {
                ++m_p;
                continue;
            }
            if (t == TOKEN_SQUARED_CLOSE) {
                ++m_p;
                break;
            }
            // Other misplaced tokens, such as '}', go on to ParseValue and fail there.
            if (t == TOKEN_NONE) return Fail();
            list.push_back(ParseValue());
            if (!m_ok) return Fail();
        }
        --m_depth;
        return JsonValue(std::move(list));
    }

    // Moves the cursor only when all four characters are hexadecimal. Each digit shifts the
    // earlier ones up by four bits, so 00e9 gives 0xE9.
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

    // At the opening quote. Appends the decoded text; false on failure.
    bool ParseString(std::string& out) {
        ++m_p;
        // Start of the text not yet copied. Plain characters only move m_p; the stretch is
        // appended in one go at a quote, an escape or an invalid byte. After an escape or invalid
        // byte, run must be set to the new cursor, or text would be copied twice.
        const char* run = m_p;
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (!CHARS.stringStop[c]) {
                ++m_p;
                continue;
            }
            if (c == '"') {
                out.append(run, m_p);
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
                    out.append(run, m_p);
                    // Called for how far it moves p; its result is unused, and one U+FFFD stands
                    // for the bytes passed over.
                    TextEncoding::DecodeNext(p, end);
                    m_p = reinterpret_cast<const char*>(p);
                    TextEncoding::AppendUtf8(out, TextEncoding::REPLACEMENT_CHARACTER);
                    run = m_p;
                }
                continue;
            }
            // Backslash escape.
            out.append(run, m_p);
            if (m_end - m_p < 2) return false;  // the text ends inside the escape
            const char e = m_p[1];
            // Both characters of the escape are consumed first, so ReadHex4 starts at the first
            // digit.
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
                        // A high surrogate needs an escaped low one directly after it; otherwise
                        // the whole string fails.
                        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
                        m_p += 2;
                        if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // Joins the pair: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                        // 0x1F600.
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

    JsonValue ParseNumber() {
        const char* start = m_p;
        bool hasDot = false, hasLowerE = false;
        // Takes the longest stretch of number characters and leaves their order to the parsers, so
        // "1-2" is one malformed number and not two values.
        while (m_p < m_end && CHARS.numberChar[static_cast<unsigned char>(*m_p)]) {
            hasDot |= *m_p == '.';
            hasLowerE |= *m_p == 'e';
            ++m_p;
        }
        const std::string_view text(start, static_cast<std::size_t>(m_p - start));
        // An upper-case E without a point does not make a float: "1E5" goes to the integer parser
        // and fails, while "1e5" is a float when the rule is on.
        if (hasDot || (m_rules.lowerCaseExponentIsFloat && hasLowerE)) {
            float f = 0.0f;
            if (!ParseFloat(text, m_rules.trailingSignAllowed, f)) {
                // Clears the flag but returns a typed zero instead of calling Fail, so that Run
                // can keep it.
                m_ok = false;
                return JsonValue(0.0f);
            }
            return JsonValue(f);
        }
        int64_t v = 0;
        // Nine characters cannot exceed the 32-bit range: the largest is 999999999.
        if (text.size() <= 9) {
            if (!ParseSignedInteger(text, INT32_MAX, v)) {
                m_ok = false;
                return JsonValue(int32_t{0});
            }
            return JsonValue(static_cast<int32_t>(v));
        }
        if (!ParseSignedInteger(text, INT64_MAX, v)) {
            m_ok = false;
            // A failed text gets a zero of a type chosen by length alone, since there is no value
            // to judge by.
            return text.size() <= 11 ? JsonValue(int32_t{0}) : JsonValue(int64_t{0});
        }
        // 2147483647 becomes 32-bit and 2147483648 stays 64-bit; so does -2147483648, as the range
        // is symmetric. Texts over eleven characters stay 64-bit even when small: 000000000005 is
        // a 64-bit 5.
        if (text.size() <= 11 && v >= -INT32_MAX && v <= INT32_MAX) return JsonValue(static_cast<int32_t>(v));
        return JsonValue(v);
    }
};

// ---------------------------------------------------------------- writer

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Expects a single UTF-16 unit: bits above the lowest 16 would be lost, so AppendString splits
// larger code points first. 0xE9 gives the digits 00e9.
void AppendUnitEscape(std::string& out, uint32_t unit) {
    char buf[6] = {'\\', 'u', HEX_DIGITS[(unit >> 12) & 0xF], HEX_DIGITS[(unit >> 8) & 0xF],
                   HEX_DIGITS[(unit >> 4) & 0xF], HEX_DIGITS[unit & 0xF]};
    out.append(buf, 6);
}

template <typename Int>
void AppendInteger(Int v, std::string& out) {
    // Large enough for the longest 64-bit integer, -9223372036854775808, at 20 characters.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Appends while it walks, so a false return leaves the text written so far in the output; callers
// of the appending Encode must allow for that.
class Writer {
public:
    explicit Writer(std::string& out) : m_out(out) {}

    // level is the indentation for the pretty form; depth counts the containers already open
    // around v.
    bool Value(const JsonValue& v, bool pretty, int level, std::size_t depth) {
        switch (v.GetKind()) {
            case JsonValue::Kind::String: JsonCodec::AppendString(v.AsString(), m_out); return true;
            case JsonValue::Kind::Table: return Object(v.AsTable(), pretty, level, depth + 1);
            case JsonValue::Kind::List: return List(v.AsList(), depth + 1);
            case JsonValue::Kind::Int: AppendInteger(v.AsInt(), m_out); return true;
            case JsonValue::Kind::Long: {
                // Larger values pass through double and keep 15 significant digits:
                // 1234567890123456789 is written as 1.23456789012346E+18.
                const int64_t l = v.AsLong();
                // Up to 15 digits the general format is the plain integer.
                if (l > -1000000000000000LL && l < 1000000000000000LL) AppendInteger(l, m_out);
                else JsonCodec::AppendNumber(static_cast<double>(l), m_out);
                return true;
            }
            // Widening shows the float's own rounding: 0.1f is written as 0.100000001490116.
            case JsonValue::Kind::Float: JsonCodec::AppendNumber(static_cast<double>(v.AsFloat()), m_out); return true;
            case JsonValue::Kind::Double: JsonCodec::AppendNumber(v.AsDouble(), m_out); return true;
            case JsonValue::Kind::None: m_out.append("null", 4); return true;
            case JsonValue::Kind::Bool:
                if (v.AsBool()) m_out.append("true", 4);
                else m_out.append("false", 5);
                return true;
            // One such value anywhere in the tree fails the whole encoding.
            case JsonValue::Kind::Unsupported: return false;
        }
        return false;
    }

private:
    std::string& m_out;

    // Lists are always written compact, whatever the form of their parent.
    bool List(const JsonList& list, std::size_t depth) {
        // The depth passed in already includes this list, so an outermost one has depth 1.
        if (depth > JsonCodec::MAX_DEPTH) return false;
        m_out.push_back('[');
        bool first = true;
        for (const auto& e : list) {
            if (!first) m_out.append(", ", 2);
            first = false;
            // Passing false also makes tables inside the list compact.
            if (!Value(e, false, 0, depth)) return false;
        }
        m_out.push_back(']');
        return true;
    }

    void Indent(int units) { m_out.append(static_cast<std::size_t>(units) * 3, ' '); }

    bool Object(const JsonTable& table, bool pretty, int level, std::size_t depth) {
        if (depth > JsonCodec::MAX_DEPTH) return false;
        m_out.push_back('{');
        if (pretty) m_out.push_back('\n');
        bool first = true;
        for (const auto& [key, value] : table) {
            if (!first) {
                if (pretty) m_out.append(",\n", 2);
                else m_out.append(", ", 2);
            }
            first = false;
            if (pretty) Indent(level + 1);
            JsonCodec::AppendString(key, m_out);
            m_out.push_back(':');
            // The compact form has a space after commas but none after colons: {"a":1, "b":2}.
            if (pretty) m_out.push_back(' ');
            if (!Value(value, pretty, level + 1, depth)) return false;
        }
        // Runs for an empty table too, which therefore has a blank line between its braces.
        if (pretty) {
            m_out.push_back('\n');
            Indent(level);
        }
        m_out.push_back('}');
        return true;
    }
};

}  // namespace

JsonDecodeResult JsonCodec::Decode(std::string_view text, const JsonReadRules& rules) {
    return Reader(text, rules).Run();
}

bool JsonCodec::Encode(const JsonValue& value, bool pretty, std::string& out) {
    return Writer(out).Value(value, pretty, 0, 0);
}

std::optional<std::string> JsonCodec::Encode(const JsonValue& value, bool pretty) {
    std::string out;
    out.reserve(BUILDER_CAPACITY);
    // On failure the partial text is dropped with the local string.
    if (!Encode(value, pretty, out)) return std::nullopt;
    return out;
}

void JsonCodec::AppendNumber(double value, std::string& out) {
    // JSON has no form for NaN or infinity, so both become null.
    if (!std::isfinite(value)) {
        out.append("null", 4);
        return;
    }
    // Negative zero compares equal to zero and is written without its sign.
    if (value == 0.0) {
        out.push_back('0');
        return;
    }
    // Whole numbers below 1e15 are their own integer digits.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value)) {
        AppendInteger(static_cast<int64_t>(value), out);
        return;
    }
    // Round to 15 significant digits: "-d.dddddddddddddde+XX".
    char buf[40];
    // One digit before the point and 14 after it. The longest result, with a sign and a
    // three-digit exponent, has 22 characters and fits.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const char* p = buf;
    const char* end = res.ptr;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Holds the 15 digits without the point. 0.00125 arrives as 1.25000000000000e-03: the digits
    // are 125 followed by zeros, the exponent is -3, and trimming the zeros leaves count at 3.
    char digits[16];
    int count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;
    // from_chars accepts '-' but not '+', so a plus sign is stepped over.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    while (count > 1 && digits[count - 1] == '0') --count;

    char text[40];
    int n = 0;
    if (negative) text[n++] = '-';
    // Exponents -4 to 14 are written plainly, others in scientific form: 0.0001 stays as it is,
    // 0.00001 becomes 1E-05.
    if (exponent > -5 && exponent < 15) {
        if (exponent >= 0) {
            // Zeros fill places whose digits were trimmed: 99999999999999.99 rounds to the single
            // digit 1 with exponent 14 and is written as 100000000000000.
            for (int i = 0; i <= exponent; ++i) text[n++] = i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                text[n++] = '.';
                for (int i = exponent + 1; i < count; ++i) text[n++] = digits[i];
            }
        } else {
            text[n++] = '0';
            text[n++] = '.';
            // For 0.00125 this adds two zeros after the point, and the digits 125 follow.
            for (int i = 0; i < -exponent - 1; ++i) text[n++] = '0';
            for (int i = 0; i < count; ++i) text[n++] = digits[i];
        }
    } else {
        text[n++] = digits[0];
        if (count > 1) {
            text[n++] = '.';
            for (int i = 1; i < count; ++i) text[n++] = digits[i];
        }
        text[n++] = 'E';
        text[n++] = exponent < 0 ? '-' : '+';
        int e = exponent < 0 ? -exponent : exponent;
        // The exponent has at least two digits and a third from 100 up; a double's goes no further
        // than -324, so one hundreds digit is enough.
        if (e >= 100) {
            text[n++] = static_cast<char>('0' + e / 100);
            e %= 100;
        }
        text[n++] = static_cast<char>('0' + e / 10);
        text[n++] = static_cast<char>('0' + e % 10);
    }
    out.append(text, static_cast<std::size_t>(n));
}

// Output is plain ASCII whatever the input: characters outside the writePlain set become short or
// hexadecimal escapes.
void JsonCodec::AppendString(std::string_view text, std::string& out) {
    out.push_back('"');
    auto p = reinterpret_cast<const unsigned char*>(text.data());
    auto end = p + text.size();
    while (p < end) {
        const unsigned char* run = p;
        while (p < end && CHARS.writePlain[*p]) ++p;
        if (p != run) out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end) break;
        const unsigned char c = *p;
        switch (c) {
            // continue returns to the outer loop, past the hexadecimal escapes below.
            case '"': out.append("\\\"", 2); ++p; continue;
            case '\\': out.append("\\\\", 2); ++p; continue;
            case '\b': out.append("\\b", 2); ++p; continue;
            case '\t': out.append("\\t", 2); ++p; continue;
            case '\n': out.append("\\n", 2); ++p; continue;
            case '\f': out.append("\\f", 2); ++p; continue;
            case '\r': out.append("\\r", 2); ++p; continue;
            default: break;
        }
        // Control characters without a short form, and 0x7F.
        if (c < 0x80) {
            AppendUnitEscape(out, c);
            ++p;
            continue;
        }
        const char32_t cp = TextEncoding::DecodeNext(p, end);
        if (cp > 0xFFFF) {
            // Splits a code point above FFFF into a surrogate pair, the reverse of ParseString:
            // 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and lower ten bits
            // 0x200 give DE00.
            AppendUnitEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendUnitEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            AppendUnitEscape(out, cp);
        }
    }
    out.push_back('"');
}

}  // namespace SVCore::Utils
