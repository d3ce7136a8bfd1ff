#pragma once
// The platform's URL opener as a stand-in: it hands web, mail and store links
// to the system's browser, mail program or store on a device; here it records
// them, so a front end or a test can read back what was opened. Main thread
// only.
//
// Links come from outside (the settings document, the back end, localised
// texts), so only these are opened:
//   - "http" and "https" links with a host ("https://host...");
//   - "mailto" links whose recipient (the part before any "?") is exactly one
//     plain address (see IsSingleMailAddress);
//   - links of the platform store's scheme with a target ("market://details...").
//     The scheme is a setting of the opener (SetStoreScheme), "market" unless
//     a platform sets another.
// Anything else (other schemes, relative links, texts with spaces or control
// characters) is refused: nothing is recorded and OpenURL answers false.

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class LinkOpener {
public:
    static constexpr const char* DEFAULT_STORE_SCHEME = "market";

    // True when the link was accepted (and recorded).
    static bool OpenURL(std::string_view url);
    static bool IsAllowedURL(std::string_view url);

    // One address "local@domain": the local part of letters, digits and
    // ". _ + -" (no leading, trailing or doubled dot), the domain two or more
    // dot-separated labels of letters, digits and "-" (not at either end of a
    // label); at most 254 characters. Lists, display names, quoted or
    // percent-escaped forms and query text are refused.
    static bool IsSingleMailAddress(std::string_view address);

    // The store's scheme, compared without regard to case. An empty or
    // malformed scheme, or one of "http", "https" and "mailto" (which keep
    // their own rules), leaves no store scheme: no store link opens.
    static void SetStoreScheme(std::string_view scheme);
    static std::string StoreScheme();

    // Every accepted link, in order.
    static std::vector<std::string> OpenedURLs();
    // Forgets the opened links and restores the default store scheme.
    static void Reset();
};

}  // namespace Platform
