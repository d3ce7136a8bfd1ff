#pragma once
// One interstitial location of AdSettings::interstitialLocationSettings.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class InterstitialLocation : public SVServer::Requests::ServerObjectBase {
public:
    // Location name the caller passes; compared case-sensitively.
    SVServer::Requests::RecordText location;
    // Interstitials may show at this location at all.
    bool canShow = false;
    // Least time (ms) since the last interstitial at this same location.
    int64_t cooldown = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
