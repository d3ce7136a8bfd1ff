/*
 * Maps a notification's delay and its two text keys.
 */
#include "settings/sections/services/push_notification_info.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void PushNotificationInfo::AddMappings(SVServer::Server::MappingTable& table) const {
    // Milliseconds in 64 bits; a signed 32-bit field would run out after about 24.8 days.
    table.AddMapping("timeInMilliSeconds", &PushNotificationInfo::timeInMilliSeconds);
    table.AddMapping("title", &PushNotificationInfo::title);
    table.AddMapping("message", &PushNotificationInfo::message);
}

}  // namespace SVGameSettings::GameSettings
