#pragma once
// The maker's own analytics service (root key "pellorSettings"); no module reads it.

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class PellorSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Not read.
    SVServer::Requests::RecordText productCodeForLocaleIOS;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
