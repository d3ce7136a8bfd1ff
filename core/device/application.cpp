/*
 * Gives static access to the platform's version and package name and hands links to the platform's
 * opener. The class keeps no state of its own, so a version set here is stored by the platform
 * layer.
 */
#include "core/device/application.h"

#include <vector>

#include "engine/log.h"
#include "platform/device/device_info.h"
#include "platform/net/link_opener.h"

namespace SVCore {

std::string Application::GetApplicationVersion() { return Platform::DeviceInfo::ApplicationVersion(); }

std::string Application::GetApplicationVersion(int depth) {
    const std::string version = GetApplicationVersion();
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits at each dot and keeps empty pieces, so even an empty version yields one part and
    // parts[0] below exists.
    for (;;) {
        const std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    std::string out = parts[0];
    // Starts at 1 because the first part is already in, which is why a depth of 0 or less still
    // gives it. Depth 6 of "1.1.3.2185" gives "1.1.3.2185.0.0".
    for (int i = 1; i < depth; ++i) {
        out += '.';
        out += static_cast<std::size_t>(i) < parts.size() ? parts[static_cast<std::size_t>(i)] : "0";
    }
    return out;
}

void Application::SetApplicationVersion(const std::string& version) {
    Platform::DeviceInfo::SetApplicationVersion(version);
}

std::string Application::GetPackageIdentifier() { return Platform::DeviceInfo::PackageIdentifier(); }

bool Application::OpenURL(std::string_view url, std::string_view purpose) {
    if (Platform::LinkOpener::OpenURL(url)) return true;
    // The scheme as far as it is a plain scheme name, at most 16 characters.
    std::string scheme;
    const std::size_t colon = url.find(':');
    // The colon's index equals the scheme's length: 6 for "mailto:". A later colon, or none,
    // leaves the scheme empty and the log shows "?".
    if (colon != std::string_view::npos && colon <= 16) {
        scheme = std::string(url.substr(0, colon));
        for (char c : scheme) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '+' || c == '-' || c == '.';
            // One unexpected character discards the whole scheme, so no part of such text reaches
            // the log.
            if (!plain) {
                scheme.clear();
                break;
            }
        }
    }
    Engine::Log::Warning(std::string(purpose) + ": link refused (scheme \"" + (scheme.empty() ? "?" : scheme) +
                         "\", " + std::to_string(url.size()) + " characters)");
    return false;
}

}  // namespace SVCore
