#pragma once
// The forced-connection rule (root keys "forceConnectionSettings" and "forceConnectionSettingsAndroid",
// read through GameSettingsExtensions::GetForceConnectionSettings). The rule applies only when
// enabled and every count has reached its threshold.

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class ForceConnectionSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Boots counted before the rule applies.
    int32_t showAfterXBoots = 0;
    // Sessions counted before the rule applies.
    int32_t showAfterXSessions = 0;
    // Games played in total before the rule applies.
    int32_t showAfterXGames = 0;
    // The rule is on.
    bool enabled = false;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
