#pragma once
// Registration for notifications (root key "pushNotificationSettings"); no module reads it.

#include <cstdint>

#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class PushNotificationSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Not read.
    bool registerForNotifications = false;
    // Not read.
    int32_t bootsRequired = 0;
    // Not read.
    int32_t sessionsRequired = 0;
    // Not read.
    int32_t playsRequired = 0;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
