#pragma once
// One upgrade: display texts, cost and value curves and level cap.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::UpgradeSettings : public SVServer::Requests::ServerObjectBase {
public:
    class Cost;
    class Value;
    class LevelCapSettings;

    // Display format of the cost.
    SVServer::Requests::RecordText costFormat;
    // Display format of the benefit.
    SVServer::Requests::RecordText benefitFormat;
    // Display name.
    SVServer::Requests::RecordText upgradeName;
    // Cost curve and offer rules.
    std::shared_ptr<GameSettings::UpgradeSettings::Cost> cost;
    // Value curve.
    std::shared_ptr<GameSettings::UpgradeSettings::Value> value;
    // Level cap; absent: not capped.
    std::shared_ptr<GameSettings::UpgradeSettings::LevelCapSettings> levelCapSettings;
    // Offline upgrade only: shortest time away (ms) that earns offline earnings.
    int64_t minTimeAway = 0;
    // Offline upgrade only: longest time away (ms) that counts; also the reminder's delay.
    int64_t maxTimeAway = 0;
    // A free upgrade may follow a bought one.
    bool freeUpgradeAfterUpgrading = false;
    // Display order.
    int32_t order = -1;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
