/*
 * Maps the record's single text field, under a key spelled exactly like the field.
 */
#include "settings/sections/services/pellor_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void PellorSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("productCodeForLocaleIOS", &PellorSettings::productCodeForLocaleIOS);
}

}  // namespace SVGameSettings::GameSettings
