#include "core/device/application.h"

#include <vector>

#include "platform/device_info.h"

namespace SVCore {

std::string Application::GetApplicationVersion() { return Platform::DeviceInfo::ApplicationVersion(); }

std::string Application::GetApplicationVersion(int depth) {
    const std::string version = GetApplicationVersion();
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find('.', start);
        parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    std::string out = parts[0];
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

}  // namespace SVCore
