#pragma once
// Escapes a text so that it stays on one line of a tab-separated record file:
// backslash, tab, newline and carriage return become "\\", "\t", "\n" and
// "\r"; every other byte is kept as it is.

#include <string>
#include <string_view>

namespace Platform::LineEscape {

std::string Escape(std::string_view text);

}  // namespace Platform::LineEscape
