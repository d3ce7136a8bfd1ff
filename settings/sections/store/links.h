#pragma once
// Outward links (root key "links"). Outside input, kept as given: the link opener checks them.

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class Links : public SVServer::Requests::ServerObjectBase {
public:
    // Store page on the other mobile platform.
    SVServer::Requests::RecordText appstoreIOSURL;
    // Store page on Android: the rating prompt and the force-upgrade pop-up open it.
    SVServer::Requests::RecordText appstoreAndroidURL;
    // Address the settings pop-up's publish button opens.
    SVServer::Requests::RecordText publishingLink;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
