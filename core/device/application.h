#pragma once
// The application's version facts. The version is the platform's
// (Platform::DeviceInfo::ApplicationVersion, "1.1.3.2185" unless a build
// or a test sets another), so save data, the back-end client and the device
// facts all read the same text.

#include <string>
#include <string_view>

namespace SVCore {

class Application {
public:
    static std::string GetApplicationVersion();
    // The first `depth` dot-separated components joined with ".", plus one
    // ".0" for every component asked for beyond those that exist; the first
    // component is always included (depth 2 of 1.1.3.2185 gives "1.1").
    static std::string GetApplicationVersion(int depth);
    // Sets the platform's version (tests, builds without a packaged version).
    static void SetApplicationVersion(const std::string& version);
    // The application's package identifier ("com.blarevox.heist").
    static std::string GetPackageIdentifier();
    // Hands a link to the platform's link opener (Platform::LinkOpener, which
    // opens only web, single-recipient mail and store links). A refused link
    // is logged as a warning naming the caller's `purpose` and the link's
    // scheme only (the rest may carry anything), and answers false.
    static bool OpenURL(std::string_view url, std::string_view purpose);
};

}  // namespace SVCore
