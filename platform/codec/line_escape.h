#pragma once
// Escapes a text so that it stays on one line of a tab-separated record file:
// backslash, tab, newline and carriage return become "\\", "\t", "\n" and
// "\r"; every other byte is kept as it is.

#include <optional>
#include <string>
#include <string_view>

namespace Platform::LineEscape {

std::string Escape(std::string_view text);
// The text Escape was given; none for a stray backslash or an unknown escape.
std::optional<std::string> Unescape(std::string_view text);

}  // namespace Platform::LineEscape
