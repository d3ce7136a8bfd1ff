#pragma once
// Composite formatting of localised texts: "{0}", "{1}", ... in a format text
// are replaced by the argument of that index.
//
// Rules: "{{" and "}}" stand for "{" and "}". A placeholder is "{", decimal
// digits, "}". A placeholder whose index has no argument, and any other
// brace text (a lone brace, "{x}", "{0:N2}", "{0,5}"), stays in the result as
// it stands, so a malformed or short-handed text shows its placeholder
// instead of failing; arguments are never read past their count. Argument
// texts are inserted as they are (never formatted again).

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace SVCore::Utils {

class CompositeFormat {
public:
    static std::string Format(std::string_view format, std::span<const std::string> arguments);
    static std::string Format(std::string_view format, std::initializer_list<std::string> arguments) {
        return Format(format, std::span<const std::string>(arguments.begin(), arguments.size()));
    }
};

}  // namespace SVCore::Utils
