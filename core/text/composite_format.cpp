/*
 * Copies the format text to the result in one pass from left to right, taking doubled braces
 * first, then numbered placeholders, and any other character as it stands.
 */
#include "core/text/composite_format.h"

#include <cstddef>

namespace SVCore::Utils {

std::string CompositeFormat::Format(std::string_view format, std::span<const std::string> arguments) {
    std::string out;
    out.reserve(format.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            // Digits up to a closing brace; the index saturates, so a huge one
            // is simply beyond the arguments.
            std::size_t j = i + 1;
            std::size_t index = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                // Growth stops once the index exceeds the argument count, which keeps it from
                // wrapping: with two arguments, "{123}" goes to 1, then 12, and stays at 12, still
                // out of range.
                if (index <= arguments.size()) index = index * 10 + static_cast<std::size_t>(format[j] - '0');
                ++j;
            }
            if (j > i + 1 && j < format.size() && format[j] == '}' && index < arguments.size()) {
                out += arguments[index];
                i = j + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace SVCore::Utils
