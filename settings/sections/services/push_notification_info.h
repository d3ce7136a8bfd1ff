#pragma once
// One local notification: an element of the root array "pushNotificationInfos", and the game's
// offline-earnings reminder.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"

namespace SVGameSettings::GameSettings {

class PushNotificationInfo : public SVServer::Requests::ServerObjectBase {
public:
    // Delay from the pause of the application to the notification.
    int64_t timeInMilliSeconds = 0;
    // Localisation key of the title.
    SVServer::Requests::RecordText title;
    // Localisation key of the body.
    SVServer::Requests::RecordText message;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
