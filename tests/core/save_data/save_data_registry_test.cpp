// Which buckets exist, in which order, under which storage keys, and which
// bucket each save key resolves to.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/save_data/buckets/bucket_audio.h"
#include "tests/core/save_data/save_data_fixture.h"

namespace {

using SVCore::SaveData::BucketBase;
using SVCore::SaveData::KeyBucketDictionary;
using SaveDataTesting::SaveDataFixture;

class SaveDataRegistryTest : public SaveDataFixture {};

// The 15 core buckets in creation order. The tests compare whole vectors, so moving an entry fails
// just as a missing one does. Two storage keys, GDPR and Audio, have no BUCKET_ prefix and must
// stay that way to match.
const std::vector<std::string> CORE_STORAGE_KEYS = {
    "BUCKET_DEVICE",        "BUCKET_USE_STATS",      "BUCKET_DEBUG",          "BUCKET_ADS",
    "GDPR",                 "BUCKET_PRODUCTS",       "BUCKET_SPECIAL_OFFER",  "BUCKET_SUBSCRIPTIONS",
    "BUCKET_CROSS_PROMOTION", "Audio",               "BUCKET_RATING",         "BUCKET_HAPTIC_MANAGER",
    "BUCKET_CLIENT_AB",     "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE",         "BUCKET_ANALYTICS",
};

// Walks the manager's own bucket list, so the result shows creation order and not the order of any
// lookup table.
std::vector<std::string> StorageKeys(const SVCore::SaveData::SaveDataManager& m) {
    std::vector<std::string> keys;
    for (const auto& b : m.GetBuckets()) keys.push_back(b->GetBucketKey());
    return keys;
}

TEST_F(SaveDataRegistryTest, BucketsAreCreatedInTheFixedOrder) {
    auto& withGame = Start(true);
    // Works on a copy, because the second half of the test needs the core list without the two
    // game buckets, which come after all the core ones.
    auto expected = CORE_STORAGE_KEYS;
    expected.push_back("BUCKET_GAMEPLAYSUBMODULE");
    expected.push_back("BUCKET_GAMEPLAY");
    EXPECT_EQ(StorageKeys(withGame), expected);

    // Restart destroys the first manager, so the reference withGame must not be used from here on.
    auto& coreOnly = Restart(false);
    EXPECT_EQ(StorageKeys(coreOnly), CORE_STORAGE_KEYS);
    // This key belongs to a game bucket, so without the project interface it resolves to no bucket
    // at all.
    EXPECT_EQ(coreOnly.GetBucketForKey("stage_lose_count"), nullptr);
}

// Pairs a save key, as callers pass it, with the storage key of the bucket that must hold it.
struct KeyCase {
    const char* key;
    const char* storageKey;
};

// Every registered key and its bucket; stored data of other builds depends on it.
const KeyCase KEY_CASES[] = {
    {"vendor_id", "BUCKET_DEVICE"},
    {"stats_session_count", "BUCKET_USE_STATS"},
    {"stats_boot_count", "BUCKET_USE_STATS"},
    {"stats_install_time", "BUCKET_USE_STATS"},
    {"stats_session_count_this_version", "BUCKET_USE_STATS"},
    {"stats_boot_count_this_version", "BUCKET_USE_STATS"},
    {"stats_session_finished_time_stamp", "BUCKET_USE_STATS"},
    {"accumulative_session_time", "BUCKET_USE_STATS"},
    {"total_number_of_plays", "BUCKET_USE_STATS"},
    {"interstitials_watched", "BUCKET_USE_STATS"},
    {"current_install_version", "BUCKET_USE_STATS"},
    {"original_install_version", "BUCKET_USE_STATS"},
    {"debugger_settings", "BUCKET_DEBUG"},
    {"ads_watched", "BUCKET_ADS"},
    {"free_no_ads_time", "BUCKET_ADS"},
    {"has_purchased_no_ads", "BUCKET_ADS"},
    {"agreed_", "GDPR"},
    {"time_agreed_", "GDPR"},
    {"VIDEO_REWARD_KEY_", "BUCKET_PRODUCTS"},
    {"last_offer_time", "BUCKET_SPECIAL_OFFER"},
    {"repeat_cooldown_boots_at_last_shown", "BUCKET_SPECIAL_OFFER"},
    {"repeat_cooldown_sessions_at_last_shown", "BUCKET_SPECIAL_OFFER"},
    {"repeat_cooldown_last_shown_time", "BUCKET_SPECIAL_OFFER"},
    {"repeat_shown_count", "BUCKET_SPECIAL_OFFER"},
    {"BOOT_POPUP_TIMES_SHOWN", "BUCKET_SUBSCRIPTIONS"},
    {"BOOT_POPUP_BOOT_COUNT_LAST_SHOWN", "BUCKET_SUBSCRIPTIONS"},
    {"GAME_POPUP_TIMES_SHOWN", "BUCKET_SUBSCRIPTIONS"},
    {"interstitial_boot_counter", "BUCKET_CROSS_PROMOTION"},
    {"interstitial_boot_first", "BUCKET_CROSS_PROMOTION"},
    {"interstitial_shown_timestamp", "BUCKET_CROSS_PROMOTION"},
    {"interstitial_shown_this_session", "BUCKET_CROSS_PROMOTION"},
    {"banner_first", "BUCKET_CROSS_PROMOTION"},
    {"banner_counter", "BUCKET_CROSS_PROMOTION"},
    {"CrossPromotionLocHash", "BUCKET_CROSS_PROMOTION"},
    {"CrossPromotionLocIndex", "BUCKET_CROSS_PROMOTION"},
    {"CrossPromotionLocDay", "BUCKET_CROSS_PROMOTION"},
    {"MUSIC_ENABLED", "Audio"},
    {"SFX_ENABLED", "Audio"},
    {"RATING_SHOWN", "BUCKET_RATING"},
    {"haptic_enabled", "BUCKET_HAPTIC_MANAGER"},
    {"AB_TEST_GROUP", "BUCKET_CLIENT_AB"},
    {"item_count", "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE"},
    {"item_json", "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE"},
    {"sent_player_install_event", "BUCKET_ANALYTICS"},
    {"simple_bank_money", "BUCKET_GAMEPLAYSUBMODULE"},
    {"progress_manager_level", "BUCKET_GAMEPLAYSUBMODULE"},
    {"progress_manager_stage", "BUCKET_GAMEPLAYSUBMODULE"},
    {"upgrade_manager_upgrade", "BUCKET_GAMEPLAYSUBMODULE"},
    {"while_away_time_stamp", "BUCKET_GAMEPLAYSUBMODULE"},
    {"upgrade_purchased", "BUCKET_GAMEPLAYSUBMODULE"},
    {"upgrade_unafford_cost", "BUCKET_GAMEPLAYSUBMODULE"},
    {"unlocked_items", "BUCKET_GAMEPLAYSUBMODULE"},
    {"skipped_items", "BUCKET_GAMEPLAYSUBMODULE"},
    {"current_cosmetic", "BUCKET_GAMEPLAYSUBMODULE"},
    {"prize_box_keys", "BUCKET_GAMEPLAYSUBMODULE"},
    {"prize_box_current_index", "BUCKET_GAMEPLAYSUBMODULE"},
    {"progress_reward_current_progress", "BUCKET_GAMEPLAYSUBMODULE"},
    {"seen_cosmetics", "BUCKET_GAMEPLAYSUBMODULE"},
    {"double_button_ignore_count", "BUCKET_GAMEPLAYSUBMODULE"},
    {"visits_to_prize_box_screen", "BUCKET_GAMEPLAYSUBMODULE"},
    {"cosmetic_unlock_index", "BUCKET_GAMEPLAYSUBMODULE"},
    {"visits_to_prize_box_screen_no_cosmetic", "BUCKET_GAMEPLAYSUBMODULE"},
    {"upgrade_afford_cost", "BUCKET_GAMEPLAYSUBMODULE"},
    {"stage_lose_count", "BUCKET_GAMEPLAY"},
    {"declined_taser_this_stage", "BUCKET_GAMEPLAY"},
    {"declined_taser_repeat_count", "BUCKET_GAMEPLAY"},
    {"dynamic_difficulty_level", "BUCKET_GAMEPLAY"},
    {"completed_stage_count", "BUCKET_GAMEPLAY"},
    {"completed_stage_count_post_speed_upgrade", "BUCKET_GAMEPLAY"},
    {"player_speed", "BUCKET_GAMEPLAY"},
    {"stage_used_taser_on", "BUCKET_GAMEPLAY"},
    {"has_used_taser", "BUCKET_GAMEPLAY"},
    {"extraction_anim_index", "BUCKET_GAMEPLAY"},
};

// Checks the table in one direction: each listed key must resolve to its bucket. A key registered
// in the code but absent from the table would not fail here, so new keys have to be added by hand.
TEST_F(SaveDataRegistryTest, EveryKeyResolvesToItsBucket) {
    auto& m = Start();
    for (const auto& c : KEY_CASES) {
        SCOPED_TRACE(c.key);
        BucketBase* bucket = m.GetBucketForKey(c.key);
        // Ends the test on an unresolved key, since the next line dereferences the pointer.
        ASSERT_NE(bucket, nullptr);
        EXPECT_EQ(bucket->GetBucketKey(), c.storageKey);
        // Both lookups must give the same object, not merely two buckets with equal storage keys.
        EXPECT_EQ(bucket, m.GetBucketForStorageKey(c.storageKey));
    }
    // Keys are compared exactly, and a sub-key is never part of the lookup.
    EXPECT_EQ(m.GetBucketForKey("music_enabled"), nullptr);
    // "agreed_" is registered, but the lookup does no prefix matching, so the key joined with a
    // sub-key finds nothing. Callers pass the sub-key as a separate argument.
    EXPECT_EQ(m.GetBucketForKey("agreed_consent1"), nullptr);
}

// A bucket that registers a key another bucket already holds.
class ClashingBucket : public BucketBase {
public:
    // A storage key no other bucket uses, so that the bucket itself is accepted and only its save
    // key collides.
    std::string GetBucketKey() const override { return "BUCKET_CLASH"; }
    // BUCKET_USE_STATS already registers stats_boot_count, which makes this the second claim on
    // it.
    void AddKeys(KeyBucketDictionary& dict) override { dict.Add("stats_boot_count", *this); }
};

class ClashingInterface : public SVCore::Interface::SaveDataInterface {
public:
    // The buckets are appended to the vector handed in, which takes ownership of them through the
    // unique_ptr.
    void CreateProjectBuckets(std::vector<SVCore::SaveData::BucketPtr>& buckets) override {
        buckets.push_back(std::make_unique<ClashingBucket>());
    }
};

TEST_F(SaveDataRegistryTest, AKeyRegisteredByTwoBucketsIsAProgrammingError) {
    ClashingInterface clash;
    SVCore::SaveData::SaveDataManager m;
    // The clash surfaces during Initialise, before any value is read or written.
    EXPECT_THROW(m.Initialise(&clash), std::logic_error);
}

// A minimal bucket with one storage key and one save key, both chosen by the test, so that clashes
// of either kind can be set up separately.
class NamedBucket : public BucketBase {
public:
    NamedBucket(std::string storageKey, std::string key) : m_storageKey(std::move(storageKey)), m_key(std::move(key)) {}
    std::string GetBucketKey() const override { return m_storageKey; }
    void AddKeys(KeyBucketDictionary& dict) override { dict.Add(m_key, *this); }

private:
    std::string m_storageKey;
    std::string m_key;
};

// Adds buckets by hand without Initialise, so the manager holds just those from this test. The
// list goes from [B1, B2] to the same list after a refused add, and to [B2, new B1] after a
// replacement.
TEST_F(SaveDataRegistryTest, ABucketWithATakenStorageKeyIsIgnoredUnlessReplacing) {
    SVCore::SaveData::SaveDataManager m;
    auto owned = [](const char* storageKey, const char* key) { return std::make_unique<NamedBucket>(storageKey, key); };
    auto firstOwned = owned("B1", "k1");
    auto otherOwned = owned("B2", "k2");
    // The raw pointers are taken before the moves, which leave the unique_ptrs empty. They serve
    // to compare identity later.
    NamedBucket* first = firstOwned.get();
    NamedBucket* other = otherOwned.get();
    m.AddBucket(std::move(firstOwned));
    m.AddBucket(std::move(otherOwned));
    // B1 is taken and no replacement is asked for, so this new bucket is dropped and the first one
    // stays in place.
    m.AddBucket(owned("B1", "k3"));
    ASSERT_EQ(m.GetBuckets().size(), 2u);
    EXPECT_EQ(m.GetBucketForStorageKey("B1"), first);

    auto secondOwned = owned("B1", "k3");
    NamedBucket* second = secondOwned.get();
    m.AddBucket(std::move(secondOwned), true);
    ASSERT_EQ(m.GetBuckets().size(), 2u);
    // A replacement does not reuse the old position: the old B1 leaves index 0, B2 moves up, and
    // the new bucket goes to the end. The pointer first is dangling from here on.
    EXPECT_EQ(m.GetBuckets()[0].get(), other);
    EXPECT_EQ(m.GetBuckets()[1].get(), second);
    EXPECT_EQ(m.GetBucketForStorageKey("B1"), second);
    // Initialise was never called, so the table from save keys to buckets is built explicitly
    // before the key lookups.
    m.CreateBucketDictionary();
    EXPECT_EQ(m.GetBucketForKey("k3"), second);
    EXPECT_EQ(m.GetBucketForKey("k1"), nullptr);
}

TEST_F(SaveDataRegistryTest, AReplacedBucketsKeysNoLongerResolve) {
    SVCore::SaveData::SaveDataManager m;
    m.AddBucket(std::make_unique<NamedBucket>("B1", "k1"));
    m.CreateBucketDictionary();
    // Shows that k1 did resolve before the replacement; otherwise the null result below would
    // prove nothing.
    ASSERT_NE(m.GetBucketForKey("k1"), nullptr);
    // The first bucket is destroyed by the replacement: its key must not lead to it.
    m.AddBucket(std::make_unique<NamedBucket>("B1", "k2"), true);
    // CreateBucketDictionary is not called again, so AddBucket itself has to remove the old
    // bucket's keys.
    EXPECT_EQ(m.GetBucketForKey("k1"), nullptr);
    // Reads and writes treat an unresolved key differently: a read returns the caller's default,
    // here 5, while a write throws, so no value is lost silently.
    EXPECT_EQ(m.GetIntInternal("k1", "", 5), 5);
    EXPECT_THROW(m.SetIntInternal("k1", "", 1), std::logic_error);
}

TEST_F(SaveDataRegistryTest, ABucketRegistersItsKeysWhoeverOwnsIt) {
    // A bucket that is no shared object (a member, a local) registers as well.
    SVCore::SaveData::BucketAudio audio;
    // Declared after the bucket, so it is destroyed first and its entries do not outlive the
    // object they point to.
    KeyBucketDictionary dict;
    audio.AddKeys(dict);
    EXPECT_EQ(dict.Size(), 2u);
    // Find gives the address of the local object itself, so the dictionary refers to the bucket
    // and holds no copy.
    EXPECT_EQ(dict.Find("MUSIC_ENABLED"), &audio);
    EXPECT_EQ(dict.Find("SFX_ENABLED"), &audio);
    // Removal goes by bucket and not by key: one call takes out both entries.
    dict.Remove(audio);
    EXPECT_EQ(dict.Size(), 0u);
}

// A build without the project interface still starts. Reading a game key gives the default passed
// in, 7 here, and writing one throws std::logic_error.
TEST_F(SaveDataRegistryTest, WithoutTheGameBucketsTheirKeysReadDefaultsAndRefuseWrites) {
    auto& m = Start(false);
    EXPECT_EQ(m.GetIntInternal("stage_lose_count", "", 7), 7);
    EXPECT_THROW(m.SetIntInternal("stage_lose_count", "", 1), std::logic_error);
}

}  // namespace
