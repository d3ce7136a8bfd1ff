/*
 * Asks the installed source first and reads neither settings nor save while one is set.
 */
#include "game/upgrades/player_upgrades.h"

#include "core/save_data/buckets/bucket_gameplay.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/player_settings.h"

float PlayerUpgrades::GetPlayerSpeed() {
    if (s_speedSource) return s_speedSource();
    // Stays 0 when the settings document or its player section is missing.
    float start = 0.0f;
    if (const auto document = Stelvo::GetGameSettings())
        if (document->playerSettings) start = document->playerSettings->playerStartSpeed;
    return Stelvo::GetFloat(BucketGameplay::PLAYER_SPEED, start);
}
