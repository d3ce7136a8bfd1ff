#pragma once
// An upgrade's highest level.

#include <cstdint>

#include "backend/model/server_object_base.h"
#include "settings/sections/upgrades/upgrade_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::UpgradeSettings::LevelCapSettings : public SVServer::Requests::ServerObjectBase {
public:
    // The upgrade has a highest level.
    bool isCapped = false;
    // With isCapped: the value stops at maxLevel but buying goes on; without: no upgrade past
    // maxLevel.
    bool cappedInternal = false;
    // The highest level.
    int32_t maxLevel = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
