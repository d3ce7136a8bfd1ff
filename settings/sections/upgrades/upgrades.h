#pragma once
// The game's three upgrades (root key "upgrades"); without it the game registers no upgrades.

#include <memory>

#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::Upgrades : public SVServer::Requests::ServerObjectBase {
public:
    // The burglar's speed upgrade.
    std::shared_ptr<GameSettings::UpgradeSettings> speedSettings;
    // The offline-earnings upgrade; its minTimeAway and maxTimeAway apply.
    std::shared_ptr<GameSettings::UpgradeSettings> offlineUpgradeSettings;
    // The stealth upgrade.
    std::shared_ptr<GameSettings::UpgradeSettings> stealthSettings;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
