#pragma once
// Connects the core's settings pop-up to the settings document: its privacy
// policy button opens gdpr.privacyPolicyLink and its publisher button
// links.publishingLink of the document current at the moment of the press.
// The links are outside input and are passed on as given; the link opener
// checks them.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace SVGameSettings::GameSettings {

class GameSettings;

class SettingsPopUpLinks {
public:
    // Answers the current settings document, or none while there is none.
    using DocumentSource = std::function<std::shared_ptr<const GameSettings>()>;

    // gdpr.privacyPolicyLink; none without a consent section or link.
    static std::optional<std::string> GetPrivacyPolicyLink(const GameSettings& document);
    // links.publishingLink; none without a links section or link.
    static std::optional<std::string> GetPublishingLink(const GameSettings& document);

    // Installs the pop-up's link source. The core keeps `currentDocument`
    // until its services are reset and calls it at every lookup, so it must
    // stay callable that long (the settings manager, its usual source, lives
    // for the whole run). An empty source removes it.
    static void Install(DocumentSource currentDocument);
};

}  // namespace SVGameSettings::GameSettings
