#pragma once
// The links that the settings pop-up opens: the privacy policy and the
// publisher's page. They are texts of the remote settings document, which
// lives above the core, so the settings module installs a source for them
// (SetSource) that reads the document current at each call. Without a source,
// or without a document, both links are missing. The links are outside input:
// callers hand them to the link opener, which checks them.

#include <functional>
#include <optional>
#include <string>

namespace SVCore::UI {

class SettingsLinks {
public:
    struct Links {
        std::optional<std::string> privacyPolicyLink;
        std::optional<std::string> publishingLink;
    };
    using Source = std::function<Links()>;

    // The source is kept until it is replaced or the services are reset, and
    // called at every lookup, so it must stay callable that long. An empty
    // source removes it.
    static void SetSource(Source source);
    // The current document's links; both missing without a source.
    static Links Current();

private:
    static Source& InstalledSource();
};

}  // namespace SVCore::UI
