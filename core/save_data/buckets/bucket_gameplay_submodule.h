/*
 * Declares the save keys of the shared game modules, such as money, progress, upgrades, cosmetics
 * and prize boxes, as one bucket that SaveBucket registers and that is loaded and written as a
 * whole.
 */
#pragma once
// Saved values of the game template's modules.

#include "core/save_data/buckets/save_bucket.h"

class BucketGameplaySubmodule : public SVCore::SaveData::SaveBucket<BucketGameplaySubmodule> {
public:
    // Names the store entry for the whole group. With another text here, a load would look for a
    // different entry and not find the values already saved.
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAYSUBMODULE";

// Some texts differ from their constants: UPGRADE_UNAFFORD_COUNT is stored as
// upgrade_unafford_cost and CURRENT_COSMETIC_ITEM as current_cosmetic. Code should go through the
// constants, since a key spelled from the constant's name would miss the saved value.
#define BUCKET_GAMEPLAY_SUBMODULE_KEYS(KEY)                                               \
    KEY(SIMPLE_BANK_MONEY, "simple_bank_money")                                           \
    KEY(PROGRESS_MANAGER_LEVEL, "progress_manager_level")                                 \
    KEY(PROGRESS_MANAGER_STAGE, "progress_manager_stage")                                 \
    KEY(UPGRADE_MANAGER_UPGRADE, "upgrade_manager_upgrade")                               \
    KEY(WHILE_AWAY_TIME_STAMP, "while_away_time_stamp")                                   \
    KEY(UPGRADE_PURCHASED, "upgrade_purchased")                                           \
    KEY(UPGRADE_UNAFFORD_COUNT, "upgrade_unafford_cost")                                  \
    KEY(UNLOCKED_ITEMS, "unlocked_items")                                                 \
    KEY(SKIPPED_ITEMS, "skipped_items")                                                   \
    KEY(CURRENT_COSMETIC_ITEM, "current_cosmetic")                                        \
    KEY(PRIZE_BOX_KEYS, "prize_box_keys")                                                 \
    KEY(PRIZE_BOX_CURRENT_INDEX, "prize_box_current_index")                               \
    KEY(PROGRESS_REWARD_CURRENT_PERCENT, "progress_reward_current_progress")              \
    KEY(SEEN_COSMETICS, "seen_cosmetics")                                                 \
    KEY(DOUBLE_BUTTON_IGNORE_COUNT, "double_button_ignore_count")                         \
    KEY(VISITS_TO_PRIZE_BOX_SCREEN, "visits_to_prize_box_screen")                         \
    KEY(COSMETIC_UNLOCK_INDEX, "cosmetic_unlock_index")                                   \
    KEY(VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC, "visits_to_prize_box_screen_no_cosmetic") \
    KEY(UPGRADE_AFFORD_COUNT, "upgrade_afford_cost")
    // Expands the list twice, first into the constants and then into KEYS, so a key added to the
    // list is registered without further edits.
    SAVE_BUCKET_KEYS(BUCKET_GAMEPLAY_SUBMODULE_KEYS)
#undef BUCKET_GAMEPLAY_SUBMODULE_KEYS
};
