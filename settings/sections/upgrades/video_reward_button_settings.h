#pragma once
// The collect, double and triple earnings buttons; held as "offlineEarningsVideoRewardButton" and
// "levelCompleteVideoRewardButton". Delays in ms, used in whole seconds.

#include <cstdint>
#include <optional>
#include <string>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::VideoRewardButtonSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Rewarded-advertisement location of the double button.
    SVServer::Requests::RecordText adLocationDouble;
    // Rewarded-advertisement location of the triple button.
    SVServer::Requests::RecordText adLocationTriple;
    // Sub-key of the saved count of ignored double offers ("double_button_ignore_count").
    SVServer::Requests::RecordText earningsType;
    // After this many ignored double offers the triple button shows instead.
    int32_t ignoreDoubleTargetShowTriple = 0;
    // Delay before the plain collect button shows.
    int64_t collectButtonDelayTime = 0;
    // Delay before the double or triple button shows.
    int64_t doubleTripleButtonDelayTime = 0;
    // After a triple offer the ignore count starts again from 0.
    bool resetDoubleIgnoreCount = false;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
