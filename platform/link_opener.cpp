/*
 * Judges a link by its text alone and keeps accepted ones in a single function-local list, which
 * opening, reading back and the registered reset all share.
 */
#include "platform/link_opener.h"
#include "platform/reset_hooks.h"

#include <cctype>

namespace Platform {

namespace {
// Built on the first call, so static initialisers elsewhere can use it too.
std::vector<std::string>& Opened() {
    static std::vector<std::string> s_opened;
    return s_opened;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

bool LinkOpener::IsAllowedURL(std::string_view url) {
    for (char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = LowerAscii(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "mailto") return !rest.empty();
    if (scheme == "http" || scheme == "https") {
        // An absolute link with a host: "//host..."
        if (rest.size() < 3 || rest[0] != '/' || rest[1] != '/') return false;
        const char first = rest[2];
        return first != '/' && first != '?' && first != '#';
    }
    return false;
}

bool LinkOpener::OpenURL(std::string_view url) {
    if (!IsAllowedURL(url)) return false;
    Opened().emplace_back(url);
    return true;
}

std::vector<std::string> LinkOpener::OpenedURLs() { return Opened(); }

void LinkOpener::Reset() { Opened().clear(); }

}  // namespace Platform

namespace {
// Exists for its initialiser, which registers the reset during static initialisation.
[[maybe_unused]] const bool s_resetRegistered =
    Platform::ResetHooks::Add(Platform::ResetHooks::Scope::Device, &Platform::LinkOpener::Reset);
}  // namespace
