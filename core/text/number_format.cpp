/*
 * Turns a 64-bit whole number into text by working on its decimal digits as a string.
 * NumberFormat::Format first tries Standard, which returns nothing for a text that is not a letter
 * with up to two digits, and then falls back to Custom. Custom splits the pattern, parses the
 * sections into tokens, picks one by the sign and size of the value, and hands it to Render with
 * the scaled digits. Zero travels between these helpers as an empty string, so that the pattern
 * decides whether a 0 is shown.
 */
#include "core/text/number_format.h"

#include <optional>
#include <vector>


namespace SVCore::Utils {

namespace {

constexpr std::size_t GROUP_SIZE = 3;

// The magnitude's decimal digits, without leading zeros ("" for zero).
std::string MagnitudeDigits(int64_t value) {
    // Negating after the cast to unsigned also covers the smallest value: -9223372036854775808 has
    // no positive int64_t counterpart, but becomes 9223372036854775808 here.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits;
    while (magnitude > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    }
    return digits;
}

// Drops the last three digits, rounding half away from zero.
void DivideByThousand(std::string& digits) {
    // Fewer than three digits means at most 99, which rounds to zero, and zero is the empty
    // string. Exactly three go on below: "499" ends empty, "500" becomes "1".
    if (digits.size() < GROUP_SIZE) {
        digits.clear();
        return;
    }
    const bool roundUp = digits[digits.size() - GROUP_SIZE] >= '5';
    digits.resize(digits.size() - GROUP_SIZE);
    if (roundUp) {
        // Carries the rounding through trailing nines: "999500" is cut to "999", turns into "000"
        // and gets a leading 1, giving "1000".
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
}

std::string WithGroups(const std::string& digits, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        out += digits[i];
        // Counting the digits still to come places the separators from the right: in "1234567"
        // they follow the 1 (six left) and the 4 (three left).
        const std::size_t left = digits.size() - 1 - i;
        if (left > 0 && left % GROUP_SIZE == 0) out += separator;
    }
    return out;
}

std::optional<std::string> Standard(int64_t value, std::string_view format, const NumberFormat::Symbols& symbols) {
    if (format.empty()) format = "G";
    if (format.size() > 3) return std::nullopt;
    const char letter = format[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
    int precision = -1;
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        // The -1 start tells a missing precision from a written 0: "N" gives two decimals, "N0"
        // none. With two digits at most, the result cannot pass 99.
        precision = (precision < 0 ? 0 : precision * 10) + (c - '0');
    }
    std::string digits = MagnitudeDigits(value);
    if (digits.empty()) digits = "0";
    const std::string sign = value < 0 ? "-" : "";
    switch (letter) {
        case 'D':
        case 'd':
            // Zeros are added before the sign is put on, so the precision counts digits only: -42
            // with "D4" gives "-0042".
            if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            return sign + digits;
        case 'N':
        case 'n':
        case 'F':
        case 'f': {
            const bool grouped = letter == 'N' || letter == 'n';
            std::string out = sign + (grouped ? WithGroups(digits, symbols.groupSeparator) : digits);
            const int decimals = precision < 0 ? 2 : precision;
            if (decimals > 0) out += symbols.decimalSeparator + std::string(static_cast<std::size_t>(decimals), '0');
            return out;
        }
        case 'X':
        case 'x': {
            const char* hex = letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            // The cast keeps the bit pattern, so a negative needs no sign and -1 gives sixteen F
            // digits. The loop body runs once even for zero, which writes "0".
            uint64_t bits = static_cast<uint64_t>(value);
            std::string out;
            do {
                out.insert(out.begin(), hex[bits & 0xF]);
                bits >>= 4;
            } while (bits != 0);
            if (precision > 0 && out.size() < static_cast<std::size_t>(precision))
                out.insert(0, static_cast<std::size_t>(precision) - out.size(), '0');
            return out;
        }
        default:
            return sign + digits;
    }
}

// One section of a custom pattern split into tokens.
struct Token {
    enum class Kind { Literal, Zero, Hash, Point, Percent } kind;
    std::string text;  // the literal's text
};

struct Section {
    std::vector<Token> tokens;
    bool grouping = false;
    int scaling = 0;  // divisions by 1000
    int percents = 0;
    int wholePlaces = 0;
    int firstZero = -1;  // index among the whole places of the first 0
    bool any = false;    // the section text was not empty
};

// Splits the pattern into its sections at unquoted, unescaped ";".
std::vector<std::string_view> SplitSections(std::string_view format) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    // Quotes and backslashes are skipped by the same rules as in Parse, so both agree on what is
    // text. After two cuts a further ";" stays in the third section, where Parse writes it as a
    // literal.
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

Section Parse(std::string_view text) {
    Section s;
    s.any = !text.empty();
    bool afterPoint = false;
    // Commas seen since the last whole-part digit place, not yet known to group or scale.
    int pendingCommas = 0;
    auto literal = [&s](std::string_view t) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Kind::Literal) s.tokens.back().text += t;
        else s.tokens.push_back(Token{Token::Kind::Literal, std::string(t)});
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '0':
            case '#':
                if (!afterPoint) {
                    // A comma's meaning depends on what follows it. In "#,##0" another place
                    // follows, so it groups; in "0,'k'" none does, so it scales and 1500 becomes
                    // "2k".
                    if (pendingCommas > 0 && s.wholePlaces > 0) s.grouping = true;
                    pendingCommas = 0;
                    if (c == '0' && s.firstZero < 0) s.firstZero = s.wholePlaces;
                    ++s.wholePlaces;
                }
                s.tokens.push_back(Token{c == '0' ? Token::Kind::Zero : Token::Kind::Hash, {}});
                break;
            case '.':
                if (afterPoint) {
                    literal(".");
                } else {
                    afterPoint = true;
                    s.scaling += pendingCommas;
                    pendingCommas = 0;
                    s.tokens.push_back(Token{Token::Kind::Point, {}});
                }
                break;
            case ',':
                if (!afterPoint && s.wholePlaces > 0) ++pendingCommas;
                break;
            case '%':
                ++s.percents;
                s.tokens.push_back(Token{Token::Kind::Percent, {}});
                break;
            case '\\':
                if (i + 1 < text.size()) literal(text.substr(++i, 1));
                else literal("\\");
                break;
            case '\'':
            case '"': {
                const std::size_t end = text.find(c, i + 1);
                literal(text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
                // An unclosed quote takes the rest of the section as text, and moving the index to
                // the end stops the loop.
                i = end == std::string_view::npos ? text.size() : end;
                break;
            }
            default:
                literal(text.substr(i, 1));
                break;
        }
    }
    if (!afterPoint) s.scaling += pendingCommas;
    return s;
}

std::string Render(const Section& s, std::string digits, const NumberFormat::Symbols& symbols) {
    // digits: the magnitude after percent and scaling, "" for zero.
    const int minDigits = s.firstZero < 0 ? 0 : s.wholePlaces - s.firstZero;
    // Every whole place from the first 0 onwards must show a digit: "#0#" needs two, so 7 is
    // padded to "07".
    if (digits.size() < static_cast<std::size_t>(minDigits))
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    const int total = static_cast<int>(digits.size());
    // Index in `digits` of the first digit of each whole place; places left of
    // the number show nothing.
    const int shift = total - s.wholePlaces;
    std::string out;
    auto writeDigit = [&](int index) {
        out += digits[static_cast<std::size_t>(index)];
        const int left = total - 1 - index;
        if (s.grouping && left > 0 && left % static_cast<int>(GROUP_SIZE) == 0) out += symbols.groupSeparator;
    };
    int place = 0;
    bool afterPoint = false;
    bool wroteWhole = s.wholePlaces > 0;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
            case Token::Kind::Literal:
                out += t.text;
                break;
            case Token::Kind::Percent:
                out += '%';
                break;
            case Token::Kind::Point: {
                afterPoint = true;
                if (!wroteWhole) {
                    // No whole places: the number's digits stand before the point.
                    for (int i = 0; i < total; ++i) writeDigit(i);
                    wroteWhole = true;
                }
                bool zeroFollows = false;
                // Tokens lie side by side in one vector, so comparing addresses finds those after
                // the point. Without a 0 there, no digit would follow the separator, so "0.##"
                // writes 5 as "5".
                for (const Token& u : s.tokens)
                    if (&u > &t && u.kind == Token::Kind::Zero) zeroFollows = true;
                if (zeroFollows) out += symbols.decimalSeparator;
                break;
            }
            case Token::Kind::Zero:
            case Token::Kind::Hash:
                if (afterPoint) {
                    if (t.kind == Token::Kind::Zero) out += '0';
                    break;
                }
                if (place == 0) {
                    // The first place takes every digit the pattern has no room for. "#,##0" has
                    // four places, so for 1234567 the shift is 3 and this loop writes "1,234,",
                    // leaving 567 to the other places. For 42 the shift is -2 and the first two
                    // places write nothing.
                    for (int i = 0; i <= shift; ++i)
                        if (i < total) writeDigit(i);
                } else if (place + shift >= 0) {
                    writeDigit(place + shift);
                }
                ++place;
                break;
        }
    }
    return out;
}

std::string Custom(int64_t value, std::string_view format, const NumberFormat::Symbols& symbols) {
    const std::vector<std::string_view> texts = SplitSections(format);
    std::vector<Section> sections;
    for (std::string_view t : texts) sections.push_back(Parse(t));
    auto magnitude = [value](const Section& s) {
        std::string digits = MagnitudeDigits(value);
        // Percent is applied before the division so that no digits are lost early: "0,%" turns
        // 1234 into "123400" and then into "123%". Appending zeros as text cannot overflow a
        // number, and zero stays empty.
        if (!digits.empty())
            for (int i = 0; i < s.percents; ++i) digits += "00";
        for (int i = 0; i < s.scaling && !digits.empty(); ++i) DivideByThousand(digits);
        return digits;
    };
    const Section* section = &sections[0];
    bool minus = false;
    if (value < 0) {
        // A negative section brings its own marking, such as brackets, so no minus is added:
        // "0;(0)" writes -5 as "(5)".
        if (sections.size() >= 2 && sections[1].any) section = &sections[1];
        else minus = true;
    }
    std::string digits = magnitude(*section);
    // Tested after scaling, so a value that rounds away counts as zero and loses its minus: -400
    // with "#,##0," gives "0".
    if (digits.empty()) {
        minus = false;
        if (sections.size() == 3 && sections[2].any) {
            section = &sections[2];
            digits = magnitude(*section);
        }
    }
    std::string out = Render(*section, digits, symbols);
    return minus ? "-" + out : out;
}

}  // namespace

std::string NumberFormat::Format(int64_t value, std::string_view format, const Symbols& symbols) {
    // A single letter such as "k" is settled here as plain digits and does not reach Custom as a
    // literal; so is an empty text.
    if (auto standard = Standard(value, format, symbols)) return *standard;
    return Custom(value, format, symbols);
}

std::string NumberFormat::FormatComposite(std::string_view composite, int64_t value, const Symbols& symbols) {
    std::string out;
    std::size_t i = 0;
    while (i < composite.size()) {
        const char c = composite[i];
        if ((c == '{' || c == '}') && i + 1 < composite.size() && composite[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            const std::size_t close = composite.find('}', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view inside = composite.substr(i + 1, close - i - 1);
                const std::size_t colon = inside.find(':');
                const std::string_view index = inside.substr(0, colon);
                // For "{0:n0}" the text before the colon is "0" and the rest, "n0", goes to
                // Format, so 12345 becomes "12,345". "{0,5}" fails this test, because its comma
                // belongs to the index text, and is copied character by character.
                if (index == "0") {
                    out += Format(value, colon == std::string_view::npos ? "" : inside.substr(colon + 1), symbols);
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace SVCore::Utils
