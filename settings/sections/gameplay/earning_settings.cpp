/*
 * Binds the two base and growth pairs to their keys; with stageBase 10 and stageMulti 1.5, three
 * completed stages give 14.5, which rounds up to 15.
 */
#include "settings/sections/gameplay/earning_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::EarningSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("stageBase", &EarningSettings::stageBase);
    table.AddMapping("stageMulti", &EarningSettings::stageMulti);
    table.AddMapping("levelBase", &EarningSettings::levelBase);
    table.AddMapping("levelMulti", &EarningSettings::levelMulti);
}

}  // namespace SVGameSettings::GameSettings
