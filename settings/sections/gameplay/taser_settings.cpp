/*
 * Lists the fields of the taser and stun gun offers for the mapping code. Twelve have a JSON key;
 * the last is registered by name alone, through a separate call.
 */
#include "settings/sections/gameplay/taser_settings.h"

#include "backend/model/server_object_mappings.h"

namespace SVGameSettings::GameSettings {

void GameSettings::TaserSettings::AddMappings(SVServer::Server::MappingTable& table) const {
    // Pairs with repeatTaserOffer: this value sets the first offer, the other the spacing after a
    // refusal.
    table.AddMapping("failsUntilTaserOffer", &TaserSettings::failsUntilTaserOffer);
    table.AddMapping("repeatTaserOffer", &TaserSettings::repeatTaserOffer);
    table.AddMapping("minAttackDistance", &TaserSettings::minAttackDistance);
    // With a value of 5 the offer falls on stages 5, 10, 15; the next setting can still hold it
    // back after recent use.
    table.AddMapping("offerStunGunEveryXStages", &TaserSettings::offerStunGunEveryXStages);
    table.AddMapping("dontOfferStunGunIfUsedInPreviousXStages", &TaserSettings::dontOfferStunGunIfUsedInPreviousXStages);
    table.AddMapping("useStunGunButton", &TaserSettings::useStunGunButton);
    table.AddMapping("startDisplayingStunGunButtonAtStage", &TaserSettings::startDisplayingStunGunButtonAtStage);
    table.AddMapping("displayStunGunButtonEveryXStages", &TaserSettings::displayStunGunButtonEveryXStages);
    table.AddMapping("distanceFromStartToDismissStunGunButton", &TaserSettings::distanceFromStartToDismissStunGunButton);
    // Switch for the two settings below, which name the stage and decide whether earlier users are
    // included.
    table.AddMapping("freeStunGunActive", &TaserSettings::freeStunGunActive);
    table.AddMapping("giveFreeStunGunOnStage", &TaserSettings::giveFreeStunGunOnStage);
    table.AddMapping("doWeOfferFreeStunGunIfPreviouslyUsed", &TaserSettings::doWeOfferFreeStunGunIfPreviouslyUsed);
    // Kept by the stored form only, so the packaged default and the cache file carry it.
    table.AddUnmappedField("timeBeforeNoThanks", &TaserSettings::timeBeforeNoThanks);
}

}  // namespace SVGameSettings::GameSettings
