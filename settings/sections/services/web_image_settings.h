#pragma once
// The web-image loader (root key "webImageSettings").

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class WebImageSettings : public SVServer::Requests::ServerObjectBase {
public:
    // How long (ms) a downloaded image stays valid on disk; the loader uses whole seconds, at least
    // 4320.
    int64_t imageCacheTimeout = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
