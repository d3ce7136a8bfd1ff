/*
 * Maps three outward addresses as plain text.
 */
#include "settings/sections/store/links.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

// Nothing is checked or rewritten while mapping, so code that opens an address must do so itself.
void Links::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("appstoreIOSURL", &Links::appstoreIOSURL);
    table.AddMapping("appstoreAndroidURL", &Links::appstoreAndroidURL);
    table.AddMapping("publishingLink", &Links::publishingLink);
}

}  // namespace SVGameSettings::GameSettings
