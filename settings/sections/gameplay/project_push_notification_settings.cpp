/*
 * Maps one nested notification record.
 */
#include "settings/sections/gameplay/project_push_notification_settings.h"

#include "backend/model/server_object_mappings.h"
#include "settings/sections/services/push_notification_info.h"

namespace SVGameSettings::GameSettings {

void GameSettings::ProjectPushNotificationSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    // The header only forward-declares PushNotificationInfo, so its full definition is included
    // above. The pointer is null until a record is set.
    table.AddMapping("maxOfflineEarnings", &ProjectPushNotificationSettings::maxOfflineEarnings);
}

}  // namespace SVGameSettings::GameSettings
