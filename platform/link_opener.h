#pragma once
// The platform's URL opener as a stand-in: it hands web and mail links to the
// system's browser or mail program on a device; here it records them, so a
// front end or a test can read back what was opened. Only "http", "https" and
// "mailto" links are opened; anything else (other schemes, relative links,
// texts with spaces or control characters) is refused. Main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class LinkOpener {
public:
    // True when the link was accepted (and recorded).
    static bool OpenURL(std::string_view url);
    static bool IsAllowedURL(std::string_view url);

    // Every accepted link, in order.
    static std::vector<std::string> OpenedURLs();
    static void Reset();
};

}  // namespace Platform
