/*
 * Binds the uploader's switch, batch size and connection texts to their keys without checking
 * them; key spelling is case-sensitive text, so the capital letters in "cognitoIdentityPoolID" and
 * "apiEndPoint" must stay.
 */
#include "settings/sections/analytics/firehose_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void FirehoseSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("enabled", &FirehoseSettings::enabled);
    table.AddMapping("countToSend", &FirehoseSettings::countToSend);
    table.AddMapping("streamName", &FirehoseSettings::streamName);
    table.AddMapping("cognitoIdentityPoolID", &FirehoseSettings::cognitoIdentityPoolID);
    table.AddMapping("cognitoRegion", &FirehoseSettings::cognitoRegion);
    table.AddMapping("apiEndPoint", &FirehoseSettings::apiEndPoint);
}

}  // namespace SVGameSettings::GameSettings
