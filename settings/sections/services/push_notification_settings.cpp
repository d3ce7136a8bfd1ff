/*
 * Maps the registration switch and three usage counts.
 */
#include "settings/sections/services/push_notification_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

// These names match fields of no other record here: the forced-connection and rating records spell
// their similar counts "showAfterX...", so keys cannot be copied between them.
void PushNotificationSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("registerForNotifications", &PushNotificationSettings::registerForNotifications);
    table.AddMapping("bootsRequired", &PushNotificationSettings::bootsRequired);
    table.AddMapping("sessionsRequired", &PushNotificationSettings::sessionsRequired);
    table.AddMapping("playsRequired", &PushNotificationSettings::playsRequired);
}

}  // namespace SVGameSettings::GameSettings
