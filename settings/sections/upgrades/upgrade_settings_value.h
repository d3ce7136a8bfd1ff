#pragma once
// An upgrade's value curve (same shapes as the cost curve, without rounding). Keys register in
// the order exponential, quadratic, initialValue, increaseValue.


#include "backend/model/server_object_base.h"
#include "settings/sections/upgrades/upgrade_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::UpgradeSettings::Value : public SVServer::Requests::ServerObjectBase {
public:
    // Value at the first level.
    float initialValue = 0.0f;
    // Growth parameter.
    float increaseValue = 0.0f;
    // Exponential curve (wins over quadratic).
    bool exponential = false;
    // Quadratic curve.
    bool quadratic = false;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
