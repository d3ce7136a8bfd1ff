#pragma once
// The store (root key "marketSettings").

#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class MarketSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Client id of the no-ads product; empty or absent: no-ads can neither be bought nor held.
    SVServer::Requests::RecordText noAdsClientID;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
