#pragma once
// The reward-ad blocker pop-up, shown while a rewarded advertisement is awaited. Durations in ms.

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class RewardAdBlockerSettings : public SVServer::Requests::ServerObjectBase {
public:
    // The advertising module shows the blocker when it starts a rewarded advertisement.
    bool enabled = false;
    // How long the blocker keeps trying to show the advertisement.
    int64_t duration = 0;
    // How long it waits for the last attempt before giving up (the blocker uses at least 1000).
    int64_t overtimeToKill = 0;
    // Interval between two attempts while the blocker waits.
    int64_t retryInterval = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
