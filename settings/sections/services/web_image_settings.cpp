/*
 * Maps the one duration that decides how long downloaded images are kept.
 */
#include "settings/sections/services/web_image_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void WebImageSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("imageCacheTimeout", &WebImageSettings::imageCacheTimeout);
}

}  // namespace SVGameSettings::GameSettings
