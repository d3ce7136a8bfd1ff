#pragma once
// The game's offline-earnings reminder.

#include <memory>

#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class PushNotificationInfo;

class GameSettings::ProjectPushNotificationSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Title and message keys (the message has one placeholder for the earnings); it comes after the
    // offline upgrade's maxTimeAway, its own delay is not used.
    std::shared_ptr<PushNotificationInfo> maxOfflineEarnings;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
