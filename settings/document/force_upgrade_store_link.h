#pragma once
// Connects the force-upgrade pop-up of the back-end client to the settings
// document: its upgrade button opens the Android store page of the links
// section of the document current at the moment of the press. The link is
// outside input and is passed on as given; the link opener checks it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace SVGameSettings::GameSettings {

class GameSettings;

class ForceUpgradeStoreLink {
public:
    // Answers the current settings document, or none while there is none.
    using DocumentSource = std::function<std::shared_ptr<const GameSettings>()>;

    // links.appstoreAndroidURL of the document; none without a links section
    // or with an absent or empty link.
    static std::optional<std::string> GetStoreLink(const GameSettings& document);

    // Installs the pop-up's store-link lookup. The pop-up keeps `currentDocument`
    // until its statics are reset and calls it at every press, so it must stay
    // callable that long (the settings manager, its usual source, lives for the
    // whole run). An empty source removes the lookup.
    static void Install(DocumentSource currentDocument);
};

}  // namespace SVGameSettings::GameSettings
