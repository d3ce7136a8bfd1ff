#pragma once
// Cosmetic unlocks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::CosmeticSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Client ids of the cosmetics in unlock order; the cosmetics manager keeps only these.
    std::optional<std::vector<std::string>> cosmeticUnlockOrder;
    // Not read.
    int32_t unlockEveryLevel = 3;
    // Not read (ms).
    int32_t timeBeforeMissOutShown = 1000;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
