#pragma once
// The taser offer and the stun gun. timeBeforeNoThanks has no JSON key: only the packaged default
// (and the cache file's stored form) sets it; a parsed answer leaves 0.

#include <cstdint>

#include "backend/model/server_object_base.h"
#include "settings/document/game_settings.h"

namespace SVGameSettings::GameSettings {

class GameSettings::TaserSettings : public SVServer::Requests::ServerObjectBase {
public:
    // Failed attempts at a stage before the taser is offered.
    int32_t failsUntilTaserOffer = 0;
    // After a declined offer it returns every this-many failures.
    int32_t repeatTaserOffer = 0;
    // Range of the taser.
    float minAttackDistance = 0.0f;
    // Delay (ms) before the offer's no-thanks button shows (no JSON key).
    float timeBeforeNoThanks = 0.0f;
    // The stun gun is offered at the start of stages whose number is a multiple of this.
    int32_t offerStunGunEveryXStages = 0;
    // No offer while it was used within this many previous stages.
    int32_t dontOfferStunGunIfUsedInPreviousXStages = 0;
    // The in-game stun-gun button is used.
    bool useStunGunButton = false;
    // First stage on which the button may show.
    int32_t startDisplayingStunGunButtonAtStage = 0;
    // The button shows on every this-many stages.
    int32_t displayStunGunButtonEveryXStages = 0;
    // The button hides beyond this distance from the stage start.
    float distanceFromStartToDismissStunGunButton = 0.0f;
    // A free stun gun is offered on one stage.
    bool freeStunGunActive = false;
    // Stage of the free stun gun.
    int32_t giveFreeStunGunOnStage = 0;
    // The free stun gun is given also to a player who used the taser before.
    bool doWeOfferFreeStunGunIfPreviouslyUsed = false;

    void AddMappings(SVServer::Server::MappingTable& table) const override;
};

}  // namespace SVGameSettings::GameSettings
