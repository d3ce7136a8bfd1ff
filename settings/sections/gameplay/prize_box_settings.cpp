/*
 * Describes the prize box record to the mapping code: two visit-ordered lists, the rules for
 * carrying them on, and the timing and advertisement of the offer.
 */
#include "settings/sections/gameplay/prize_box_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::PrizeBoxSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    table.AddMapping("giveKeyEveryX", &PrizeBoxSettings::giveKeyEveryX);
    // Works with repeatLastXPrizeOrder: for amounts 10, 20, 30 and a repeat of 2, visits past the
    // end go on with 20, 30.
    table.AddMapping("prizeOrder", &PrizeBoxSettings::prizeOrder);
    table.AddMapping("cosmeticUnlockOrder", &PrizeBoxSettings::cosmeticUnlockOrder);
    table.AddMapping("adLocation", &PrizeBoxSettings::adLocation);
    table.AddMapping("timeBeforeNoThanksAppears", &PrizeBoxSettings::timeBeforeNoThanksAppears);
    table.AddMapping("forceCosmeticAfterX", &PrizeBoxSettings::forceCosmeticAfterX);
    table.AddMapping("repeatLastXPrizeOrder", &PrizeBoxSettings::repeatLastXPrizeOrder);
    table.AddMapping("enabled", &PrizeBoxSettings::enabled);
    table.AddMapping("repeatLastCosmeticUnlockOrder", &PrizeBoxSettings::repeatLastCosmeticUnlockOrder);
    // The field starts at 1, not 0: a zero scalar would turn the computed amounts into 0.
    table.AddMapping("prizeOrderScalar", &PrizeBoxSettings::prizeOrderScalar);
}

}  // namespace SVGameSettings::GameSettings
