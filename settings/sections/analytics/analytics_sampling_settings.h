#pragma once
// Which analytics events each provider sends (root key "analyticsSampling").

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class AnalyticsSamplingSettings : public SVServer::Requests::ServerObjectBase {
public:
    class List;

    // Events the maker's own provider still sends while full recording is off for the player.
    std::optional<std::vector<std::string>> pellorMandatoryEvents;
    // The sampling rules, applied in array order.
    std::optional<std::vector<std::shared_ptr<AnalyticsSamplingSettings::List>>> samplingLists;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
