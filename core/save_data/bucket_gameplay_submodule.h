/*
 * Names the bucket shared by the game template's modules, such as bank, progress, upgrades,
 * cosmetics and prize box. Their nineteen value keys live side by side in one bucket, so each
 * string must differ from the others; KEYS lists them all.
 */
#pragma once
// Saved values of the game template's modules.

#include <array>

#include "core/save_data/save_bucket.h"

class BucketGameplaySubmodule : public SVCore::SaveData::SaveBucket<BucketGameplaySubmodule> {
public:
    static constexpr const char* BUCKET_KEY = "BUCKET_GAMEPLAYSUBMODULE";

    static constexpr const char* SIMPLE_BANK_MONEY = "simple_bank_money";
    static constexpr const char* PROGRESS_MANAGER_LEVEL = "progress_manager_level";
    static constexpr const char* PROGRESS_MANAGER_STAGE = "progress_manager_stage";
    static constexpr const char* UPGRADE_MANAGER_UPGRADE = "upgrade_manager_upgrade";
    static constexpr const char* WHILE_AWAY_TIME_STAMP = "while_away_time_stamp";
    static constexpr const char* UPGRADE_PURCHASED = "upgrade_purchased";
    // The constant says COUNT but the stored string ends in "cost"; UPGRADE_AFFORD_COUNT below
    // does the same. Look for the string, not the constant's name, in saved data.
    static constexpr const char* UPGRADE_UNAFFORD_COUNT = "upgrade_unafford_cost";
    static constexpr const char* UNLOCKED_ITEMS = "unlocked_items";
    static constexpr const char* SKIPPED_ITEMS = "skipped_items";
    static constexpr const char* CURRENT_COSMETIC_ITEM = "current_cosmetic";
    static constexpr const char* PRIZE_BOX_KEYS = "prize_box_keys";
    static constexpr const char* PRIZE_BOX_CURRENT_INDEX = "prize_box_current_index";
    // Stored as "progress_reward_current_progress", although the constant speaks of a percentage.
    static constexpr const char* PROGRESS_REWARD_CURRENT_PERCENT = "progress_reward_current_progress";
    static constexpr const char* SEEN_COSMETICS = "seen_cosmetics";
    static constexpr const char* DOUBLE_BUTTON_IGNORE_COUNT = "double_button_ignore_count";
    static constexpr const char* VISITS_TO_PRIZE_BOX_SCREEN = "visits_to_prize_box_screen";
    static constexpr const char* COSMETIC_UNLOCK_INDEX = "cosmetic_unlock_index";
    // This string extends the one of VISITS_TO_PRIZE_BOX_SCREEN, so a search by prefix for that
    // key would find both.
    static constexpr const char* VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC = "visits_to_prize_box_screen_no_cosmetic";
    static constexpr const char* UPGRADE_AFFORD_COUNT = "upgrade_afford_cost";
    // The array's length follows from this list, so a new key needs an entry here but no size
    // change.
    static constexpr std::array KEYS{
        SIMPLE_BANK_MONEY,
        PROGRESS_MANAGER_LEVEL,
        PROGRESS_MANAGER_STAGE,
        UPGRADE_MANAGER_UPGRADE,
        WHILE_AWAY_TIME_STAMP,
        UPGRADE_PURCHASED,
        UPGRADE_UNAFFORD_COUNT,
        UNLOCKED_ITEMS,
        SKIPPED_ITEMS,
        CURRENT_COSMETIC_ITEM,
        PRIZE_BOX_KEYS,
        PRIZE_BOX_CURRENT_INDEX,
        PROGRESS_REWARD_CURRENT_PERCENT,
        SEEN_COSMETICS,
        DOUBLE_BUTTON_IGNORE_COUNT,
        VISITS_TO_PRIZE_BOX_SCREEN,
        COSMETIC_UNLOCK_INDEX,
        VISITS_TO_PRIZE_BOX_SCREEN_NO_COSMETIC,
        UPGRADE_AFFORD_COUNT,
    };
};
