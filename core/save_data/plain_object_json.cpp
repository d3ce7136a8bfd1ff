/*
 * Turns a JsonValue tree into compact JSON text and parses such text back. Writing walks the tree
 * recursively and appends to one string, and a single unwritable value makes the whole write fail.
 * Reading is a recursive descent over a view of the text with one forward-moving position; any
 * error ends the whole read with nullopt, so callers never get a partial tree.
 */
#include "core/save_data/plain_object_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace SVCore::SaveData {

using Utils::JsonList;
using Utils::JsonTable;
using Utils::JsonValue;

namespace {

// Serves both string values and table keys, so both get the same escaping.
void WriteString(std::string_view s, std::string& out) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;  // UTF-8 bytes pass through
                }
        }
    }
    out += '"';
}

// Kept generic so that a float gets the shortest text for a float: 0.1f writes 0.1, not the longer
// digits of its double value.
template <class F>
bool WriteFloating(F v, std::string& out) {
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(v)) return false;
    char buf[64];
    // to_chars ignores the locale, so the decimal mark is always a dot. It writes no terminator,
    // hence the length taken from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    out.append(text);
    // The shortest form of a whole value may be plain digits, which the reader
    // takes as an integer; beyond the 64-bit range that integer is refused, so
    // such a value gets a fraction and reads back as a double (as does -0,
    // which as an integer would lose its sign).
    if (text.find_first_of(".e") == std::string_view::npos) {
        int64_t whole = 0;
        // For 2^64 the text is 18446744073709551616, which overflows int64_t, so it gains .0; 3.0
        // stays 3 and reads back as an Int.
        auto fits = std::from_chars(text.data(), text.data() + text.size(), whole);
        if (fits.ec != std::errc() || fits.ptr != text.data() + text.size() || (whole == 0 && std::signbit(v)))
            out += ".0";
    }
    return true;
}

// Appends to out as it goes, so after a false return out holds a broken fragment that must be
// discarded, as Write does.
bool WriteValue(const JsonValue& v, std::string& out) {
    switch (v.GetKind()) {
        case JsonValue::Kind::None: out += "null"; return true;
        case JsonValue::Kind::Bool: out += v.AsBool() ? "true" : "false"; return true;
        case JsonValue::Kind::Int: out += std::to_string(v.AsInt()); return true;
        case JsonValue::Kind::Long: out += std::to_string(v.AsLong()); return true;
        case JsonValue::Kind::Float: return WriteFloating(v.AsFloat(), out);
        case JsonValue::Kind::Double: return WriteFloating(v.AsDouble(), out);
        case JsonValue::Kind::String: WriteString(v.AsString(), out); return true;
        case JsonValue::Kind::List: {
            out += '[';
            bool first = true;
            for (const auto& e : v.AsList()) {
                if (!first) out += ',';
                first = false;
                if (!WriteValue(e, out)) return false;
            }
            out += ']';
            return true;
        }
        case JsonValue::Kind::Table: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : v.AsTable()) {
                if (!first) out += ',';
                first = false;
                WriteString(k, out);
                out += ':';
                if (!WriteValue(e, out)) return false;
            }
            out += '}';
            return true;
        }
        // Fails the enclosing lists and tables too, since each passes the false upward.
        case JsonValue::Kind::Unsupported: return false;
    }
    return false;
}

// Does not own the text, which must outlive the reader. A failed step does not rewind the
// position, so a reader serves one document only.
class Reader {
public:
    explicit Reader(std::string_view text) : m_s(text) {}

    std::optional<JsonValue> ReadDocument() {
        auto v = ReadValue(0);
        SkipBlanks();
        // Requires the end of the text after the value: "1 2" is refused although 1 alone reads
        // well.
        if (!v || m_i != m_s.size()) return std::nullopt;
        return v;
    }

private:
    // Bounds the recursion so that deeply nested text cannot exhaust the stack. The root is at
    // depth 0, and a value at depth 257 is refused.
    static constexpr int MAX_DEPTH = 256;

    void SkipBlanks() {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r')) ++m_i;
    }
    // Skips blanks even when the character does not match, which does no harm because blanks mean
    // nothing between tokens.
    bool Eat(char c) {
        SkipBlanks();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    // Does not look at what follows the word. In "truex" it takes true, and the leftover x then
    // fails the caller's check for a comma, a closing bracket or the end.
    bool Word(std::string_view w) {
        if (m_s.substr(m_i, w.size()) != w) return false;
        m_i += w.size();
        return true;
    }

    std::optional<JsonValue> ReadValue(int depth) {
        if (depth > MAX_DEPTH) return std::nullopt;
        SkipBlanks();
        if (m_i >= m_s.size()) return std::nullopt;
        char c = m_s[m_i];
        if (c == '{') return ReadObject(depth);
        if (c == '[') return ReadArray(depth);
        if (c == '"') {
            auto s = ReadString();
            if (!s) return std::nullopt;
            return JsonValue(std::move(*s));
        }
        if (Word("true")) return JsonValue(true);
        if (Word("false")) return JsonValue(false);
        if (Word("null")) return JsonValue();
        if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber();
        return std::nullopt;
    }

    std::optional<JsonValue> ReadObject(int depth) {
        ++m_i;
        JsonTable table;
        // The empty object is settled before the loop, so inside it a key is required after each
        // comma and {"a":1,} is refused.
        if (Eat('}')) return JsonValue(std::move(table));
        do {
            SkipBlanks();
            if (m_i >= m_s.size() || m_s[m_i] != '"') return std::nullopt;
            auto key = ReadString();
            if (!key || !Eat(':')) return std::nullopt;
            auto v = ReadValue(depth + 1);
            if (!v) return std::nullopt;
            table.Set(std::move(*key), std::move(*v));
        } while (Eat(','));
        if (!Eat('}')) return std::nullopt;
        return JsonValue(std::move(table));
    }

    std::optional<JsonValue> ReadArray(int depth) {
        ++m_i;
        JsonList list;
        if (Eat(']')) return JsonValue(std::move(list));
        do {
            // After a trailing comma this meets the closing bracket, which starts no value, so
            // [1,] fails.
            auto v = ReadValue(depth + 1);
            if (!v) return std::nullopt;
            list.push_back(std::move(*v));
        } while (Eat(','));
        if (!Eat(']')) return std::nullopt;
        return JsonValue(std::move(list));
    }

    // Scans the extent of the number first to choose its type, then converts exactly that range.
    std::optional<JsonValue> ReadNumber() {
        std::size_t start = m_i;
        bool floating = false;
        if (m_s[m_i] == '-') ++m_i;
        auto digits = [this] {
            std::size_t from = m_i;
            while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
            return m_i > from;
        };
        if (!digits()) return std::nullopt;
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            // A fraction or exponent alone decides the type: 1.0 and 1e0 become doubles, while 1
            // becomes an integer.
            floating = true;
            ++m_i;
            if (!digits()) return std::nullopt;
        }
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            floating = true;
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-')) ++m_i;
            if (!digits()) return std::nullopt;
        }
        const char* first = m_s.data() + start;
        const char* last = m_s.data() + m_i;
        if (floating) {
            double d = 0;
            auto r = std::from_chars(first, last, d);
            // A number out of double's range, such as 1e999, fails the read instead of becoming
            // infinity.
            if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
            return JsonValue(d);
        }
        int64_t l = 0;
        auto r = std::from_chars(first, last, l);
        if (r.ec != std::errc() || r.ptr != last) return std::nullopt;
        // 2147483647 is returned as an Int and 2147483648 as a Long.
        if (l >= std::numeric_limits<int32_t>::min() && l <= std::numeric_limits<int32_t>::max())
            return JsonValue(static_cast<int32_t>(l));
        return JsonValue(l);
    }

    std::optional<unsigned> ReadHex4() {
        // The position never passes the end, so this unsigned subtraction cannot wrap.
        if (m_s.size() - m_i < 4) return std::nullopt;
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = m_s[m_i++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return std::nullopt;
        }
        return v;
    }

    // Emits one to four bytes by the size of the code point: 0xE9 becomes C3 A9. ReadString joins
    // surrogate pairs beforehand, so no lone surrogate arrives here.
    static void AppendUtf8(unsigned cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Expects the position on the opening quote, which both callers have checked.
    std::optional<std::string> ReadString() {
        ++m_i;  // opening quote
        std::string out;
        while (m_i < m_s.size()) {
            char c = m_s[m_i++];
            if (c == '"') return out;
            // Raw control characters are refused; WriteString escapes them, so written text
            // passes.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_i >= m_s.size()) return std::nullopt;
            char e = m_s[m_i++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    auto cp = ReadHex4();
                    if (!cp) return std::nullopt;
                    if (*cp >= 0xDC00 && *cp <= 0xDFFF) return std::nullopt;
                    // A high surrogate must be followed at once by an escaped low one. D83D and
                    // DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                        if (!Word("\\u")) return std::nullopt;
                        auto low = ReadHex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                        *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    AppendUtf8(*cp, out);
                    break;
                }
                default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::string_view m_s;
    std::size_t m_i = 0;
};

}  // namespace

std::optional<std::string> PlainObjectJson::Write(const JsonValue& value) {
    std::string out;
    if (!WriteValue(value, out)) return std::nullopt;
    return out;
}

std::optional<JsonValue> PlainObjectJson::Read(std::string_view text) { return Reader(text).ReadDocument(); }

}  // namespace SVCore::SaveData
