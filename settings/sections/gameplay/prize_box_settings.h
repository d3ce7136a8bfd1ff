#pragma once
// The template's prize box.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backend/model/record_text.h"
#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::PrizeBoxSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Levels whose number is a multiple of this give a prize-box key.
    int32_t giveKeyEveryX = 0;
    // Prize amounts in the order of visits.
    std::optional<std::vector<int32_t>> prizeOrder;
    // After the end of prizeOrder the last this-many entries repeat.
    int32_t repeatLastXPrizeOrder = 0;
    // Per visit, the value of the cosmetic unlock slot.
    std::optional<std::vector<int32_t>> cosmeticUnlockOrder;
    // Rewarded-advertisement location of the offer of more keys.
    SVServer::Requests::RecordText adLocation;
    // Delay (ms) before the no-thanks button shows.
    int64_t timeBeforeNoThanksAppears = 0;
    // Visits without a cosmetic after which one is forced.
    int32_t forceCosmeticAfterX = 0;
    // The prize box is on.
    bool enabled = false;
    // After the end of cosmeticUnlockOrder the last this-many entries repeat.
    int32_t repeatLastCosmeticUnlockOrder = 0;
    // An amount becomes round(scalar x (visits + 1) x amount).
    float prizeOrderScalar = 1.0f;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
