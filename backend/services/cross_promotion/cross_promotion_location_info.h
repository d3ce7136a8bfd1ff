#pragma once
// Settings of one place in the game where cross-promotion may show. Type id
// "cross_promotion_location".

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_document.h"
#include "core/json/json_value.h"

namespace SVServer::Requests {

class CrossPromotionLocationInfo : public ServerObjectDocument {
public:
    RecordText                 name;  // "name": the manager groups the ads by it
    bool mute = false;                // "mute": videos play without sound
    bool showAds = false;             // "show_ads"
    bool dailyReset = false;          // "daily_reset": counters start again each day
    // "custom_settings": free settings, read with CrossPromotionLocationExtension::GetParam.
    std::optional<SVCore::Utils::JsonTable> customSettings;

    void AddMappings(Server::MappingTable& table) const override;
};

}  // namespace SVServer::Requests
