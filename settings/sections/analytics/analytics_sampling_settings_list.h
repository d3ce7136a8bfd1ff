#pragma once
// One sampling rule: an allow-list or block-list of events for the named providers. A rule with
// an empty or absent list is skipped.

#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_base.h"
#include "settings/sections/analytics/analytics_sampling_settings.h"

namespace SVGameSettings::GameSettings {

class AnalyticsSamplingSettings::List : public SVServer::Requests::ServerObjectBase {
public:
    // True: `events` are the only events the providers send; false: events they do not send.
    bool isWhiteList = false;
    // Provider names, compared exactly.
    std::optional<std::vector<std::string>> providers;
    // Event names.
    std::optional<std::vector<std::string>> events;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
