#pragma once
// Outward links (root key "links"). Outside input, kept as given: the link opener checks them.

#include <optional>
#include <string>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class Links : public SVServer::Requests::ServerObjectBase {
public:
    // Store page on the other mobile platform.
    std::optional<std::string> appstoreIOSURL;
    // Store page on Android: the rating prompt and the force-upgrade pop-up open it.
    std::optional<std::string> appstoreAndroidURL;
    // Address the settings pop-up's publish button opens.
    std::optional<std::string> publishingLink;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
