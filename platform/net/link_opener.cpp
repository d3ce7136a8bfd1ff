/*
 * Checks links against a few allowed forms and records the accepted ones in a single state object,
 * which also holds the store scheme. OpenURL asks IsAllowedURL, which splits the link at its first
 * colon and picks a rule by the lowercased scheme, so SetStoreScheme decides which store links
 * pass from then on. Nothing here locks the shared state.
 */
#include "platform/net/link_opener.h"
#include "platform/reset_hooks.h"

#include <cctype>

namespace Platform {

namespace {
struct OpenerState {
    std::vector<std::string> opened;
    std::string storeScheme = LinkOpener::DEFAULT_STORE_SCHEME;
};

// Built on first use, so it does not depend on the order of static initialisation across units.
OpenerState& State() {
    static OpenerState s_state;
    return s_state;
}

// The cast matters: std::tolower is undefined for negative values other than EOF, and a plain char
// may be negative.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || (c >= '0' && c <= '9'); }

// A scheme as URLs spell it: a letter, then letters, digits, "+", "-" or ".".
bool IsSchemeName(std::string_view scheme) {
    if (scheme.empty() || !IsAsciiAlpha(scheme[0])) return false;
    for (char c : scheme)
        if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// "//" followed by something that is not another separator: a host or target.
bool HasAuthority(std::string_view rest) {
    if (rest.size() < 3 || rest[0] != '/' || rest[1] != '/') return false;
    const char first = rest[2];
    return first != '/' && first != '?' && first != '#';
}

bool IsLocalPart(std::string_view local) {
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.') return false;
    char previous = 0;
    for (char c : local) {
        if (!IsAsciiAlnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
        if (c == '.' && previous == '.') return false;
        previous = c;
    }
    return true;
}

bool IsDomain(std::string_view domain) {
    int labels = 0;
    while (true) {
        const std::size_t dot = domain.find('.');
        // Without a further dot this takes the whole remainder as the last label. "a..b" and
        // "a.b." both produce an empty label and are refused.
        const std::string_view label = domain.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAsciiAlnum(c) && c != '-') return false;
        ++labels;
        if (dot == std::string_view::npos) break;
        domain.remove_prefix(dot + 1);
    }
    return labels >= 2;
}
}  // namespace

bool LinkOpener::IsSingleMailAddress(std::string_view address) {
    if (address.size() > 254) return false;
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    return IsLocalPart(address.substr(0, at)) && IsDomain(address.substr(at + 1));
}

bool LinkOpener::IsAllowedURL(std::string_view url) {
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Compared as unsigned, since a negative char would count as below 0x20 and refuse bytes
        // from 0x80 up.
        if (u <= 0x20 || u == 0x7F) return false;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = LowerAscii(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "mailto") return IsSingleMailAddress(rest.substr(0, rest.find('?')));
    if (scheme == "http" || scheme == "https") return HasAuthority(rest);
    // Without the empty test, "://x" would match a store scheme that is switched off, as both are
    // empty.
    if (!State().storeScheme.empty() && scheme == State().storeScheme) return HasAuthority(rest);
    return false;
}

bool LinkOpener::OpenURL(std::string_view url) {
    if (!IsAllowedURL(url)) return false;
    State().opened.emplace_back(url);
    return true;
}

void LinkOpener::SetStoreScheme(std::string_view scheme) {
    // Never one of the schemes with rules of their own.
    const std::string lowered = LowerAscii(scheme);
    const bool usable = IsSchemeName(scheme) && lowered != "mailto" && lowered != "http" && lowered != "https";
    // Kept in lower case because IsAllowedURL compares it with a lowercased scheme.
    State().storeScheme = usable ? lowered : std::string();
}

std::string LinkOpener::StoreScheme() { return State().storeScheme; }

std::vector<std::string> LinkOpener::OpenedURLs() { return State().opened; }

void LinkOpener::Reset() { State() = OpenerState{}; }

}  // namespace Platform

namespace {
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::LinkOpener::Reset);
}  // namespace
