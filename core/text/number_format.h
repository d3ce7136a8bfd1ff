#pragma once
// Formats whole numbers (64-bit) with numeric format texts, such as the money
// pattern "#,##0" of the localisation files and the "{0:n0}" of counters.
//
// A format text is standard when it is one letter and at most two digits of
// precision; an empty text is "G":
//   D d  decimal digits, at least the precision ("D4": 0042)
//   N n  digits grouped by three, then the precision's decimals ("N0": 12,345)
//   F f  digits, then the precision's decimals ("F2": 12345.00)
//   G g R r  plain digits
//   X x  hexadecimal (two's complement for a negative), at least the precision
// Any other letter with a precision (C, E, P) gives plain digits.
// Every other text is a custom pattern:
//   0  a digit, shown even when it is a leading zero
//   #  a digit, shown only when significant
//   .  the first one: the decimal point (whole numbers have only zeros after it;
//      it is written when a 0 follows it)
//   ,  between digit places of the whole part: group by three; right before
//      the decimal point (or the pattern's end): divide by 1000 each, rounded
//      half away from zero
//   %  multiply by 100 and write "%"
//   ;  separates sections: positive;negative;zero (the negative section is
//      written without a minus sign; an empty section uses the first)
//   \c the character c;  'text' and "text": the text as it stands
// Every other character is written as it stands. Digits beyond the pattern's
// places all go to its first place. A pattern without any digit place writes
// no digits. The minus sign comes first unless the negative section is used.
// Exponent notation is not supported: "E" is written as it stands.
//
// The output grows with the pattern (every "%" adds two digits), never with
// anything else; any input text is safe.

#include <cstdint>
#include <string>
#include <string_view>

namespace SVCore::Utils {

class NumberFormat {
public:
    struct Symbols {
        std::string groupSeparator = ",";
        std::string decimalSeparator = ".";
    };

    // The symbols of a culture: CultureInfo::NumberSymbols (core/device);
    // the device's are CultureInfo::CurrentCulture().NumberSymbols().
    static std::string Format(int64_t value, std::string_view format, const Symbols& symbols);

    // A composite text over the one number argument: "{0}" and "{0:format}"
    // write it formatted; "{{" and "}}" are braces; every other brace text
    // (another index, an alignment, a lone brace) stays as written.
    static std::string FormatComposite(std::string_view composite, int64_t value, const Symbols& symbols);
};

}  // namespace SVCore::Utils
