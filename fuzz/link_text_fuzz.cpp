// The texts that leave the program as links, on arbitrary input:
//   - the link opener answers the same for the same link, and whatever it
//     opens is a web, single-recipient mail or store link without blanks or
//     control characters;
//   - the settings pop-up's escaping gives only unreserved characters and
//     "%XX", and decodes back to the (UTF-8-sanitised) text;
//   - a support mail composed from any subject and body texts for a plain
//     recipient is always opened, and its recipient stays the only one;
//   - composite formatting never reads past its arguments and leaves a text
//     without braces as it stands.
// The input is split at the first two NUL bytes into a link or text, a
// subject and a body.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/composite_format.h"
#include "core/text/text_encoding.h"
#include "core/ui/popups/pop_up_settings.h"
#include "platform/net/link_opener.h"

namespace {

using Platform::LinkOpener;
using SVCore::UI::PopUpSettings;

[[noreturn]] void Fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "link text: %s\ntext: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escaped form's own rule, and its decoding.
std::string DecodeEscaped(const std::string& escaped) {
    std::string out;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (IsUnreserved(c)) {
            out += c;
            continue;
        }
        if (c != '%' || i + 2 >= escaped.size() || HexValue(escaped[i + 1]) < 0 || HexValue(escaped[i + 2]) < 0)
            Fail("escaped text holds something else than unreserved characters and %XX", escaped);
        out += static_cast<char>(HexValue(escaped[i + 1]) * 16 + HexValue(escaped[i + 2]));
        i += 2;
    }
    return out;
}

void CheckOpener(std::string_view link) {
    const bool allowed = LinkOpener::IsAllowedURL(link);
    if (allowed != LinkOpener::IsAllowedURL(link)) Fail("the opener answers twice differently", link);
    if (!allowed) return;
    for (char c : link) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) Fail("an opened link holds a blank or control character", link);
    }
    std::string scheme(link.substr(0, link.find(':')));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (scheme == "mailto") {
        const std::string_view rest = link.substr(7);
        const std::string_view recipient = rest.substr(0, rest.find('?'));
        if (!LinkOpener::IsSingleMailAddress(recipient)) Fail("an opened mail link has no single recipient", link);
        if (recipient.find_first_of(",;&%<>\"") != std::string_view::npos)
            Fail("an opened mail recipient holds a separator", link);
        return;
    }
    if (scheme != "http" && scheme != "https" && scheme != LinkOpener::StoreScheme())
        Fail("an opened link has another scheme", link);
    if (link.substr(scheme.size(), 3) != "://") Fail("an opened web or store link has no host", link);
}

void CheckEscape(std::string_view text) {
    const std::string escaped = PopUpSettings::MyEscapeURL(text);
    if (DecodeEscaped(escaped) != SVCore::Utils::TextEncoding::SanitizeUtf8(text))
        Fail("escaped text does not decode to the text", text);
}

void CheckMail(std::string_view subject, std::string_view body) {
    const std::string link = "mailto:support@example.com?subject=" + PopUpSettings::MyEscapeURL(subject) +
                             "&body=" + PopUpSettings::MyEscapeURL(body);
    if (!LinkOpener::IsAllowedURL(link)) Fail("a composed support mail is refused", link);
    if (link.find('@', 7) != link.find("@example.com")) Fail("a composed mail gained an address", link);
}

void CheckFormat(std::string_view format, std::string_view first, std::string_view second) {
    const std::vector<std::string> arguments = {std::string(first), std::string(second)};
    const std::string out = SVCore::Utils::CompositeFormat::Format(format, arguments);
    if (format.find_first_of("{}") == std::string_view::npos && out != format)
        Fail("a text without braces changed", format);
    // Each placeholder adds at most one argument's length for its 3 or more characters.
    const std::size_t longest = std::max(first.size(), second.size());
    if (out.size() > format.size() + (format.size() / 3 + 1) * longest) Fail("formatting grew beyond its arguments", format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t firstNul = input.find('\0');
    const std::string_view text = input.substr(0, firstNul);
    std::string_view subject, body;
    if (firstNul != std::string_view::npos) {
        const std::string_view rest = input.substr(firstNul + 1);
        const std::size_t secondNul = rest.find('\0');
        subject = rest.substr(0, secondNul);
        if (secondNul != std::string_view::npos) body = rest.substr(secondNul + 1);
    }
    CheckOpener(text);
    CheckOpener(input);
    CheckEscape(input);
    CheckMail(subject.empty() ? text : subject, body);
    CheckFormat(text, subject, body);
    return 0;
}
