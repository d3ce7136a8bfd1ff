// Typed values, sub-keys, the plain-store fallback, dirty tracking and the
// pause / resume / quit writes of the save-data manager, on a real SQLite store.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/core/save_data/save_data_fixture.h"

namespace {

using SVCore::SaveData::SaveDataManager;
using SVCore::Utils::JsonUnsupported;
using SVCore::Utils::JsonValue;
using SaveDataTesting::KeyTableOf;
using SaveDataTesting::SaveDataFixture;

// Holds the tests about values: how they are typed, keyed, defaulted and encoded. A value read
// after Restart has come back out of the store, while one read before it may live only in the
// manager's memory.
class SaveDataTest : public SaveDataFixture {};

// One typed write and its read back, with the JSON kept in the key table.
struct TypedCase {
    // Goes into SCOPED_TRACE, so a failing expectation inside the shared lambdas can be matched to
    // its row.
    const char* name;
    // The registered part of the key alone. The test finds the bucket through it, so the joined
    // full key must not be put here.
    const char* key;
    const char* subKey;
    std::function<void(SaveDataManager&)> write;
    // Runs on two managers, the one that wrote and the one after the restart, so it must depend on
    // nothing but the manager passed in.
    std::function<void(const SaveDataManager&)> check;
    // Pins the saved format as well as the value: booleans become 0 or 1, 64-bit integers become
    // quoted text, and a missing text becomes null.
    const char* storedJson;  // the key table of the bucket after the write
};

// In each row the default given to the reader differs from the value written, so a read that falls
// through to its default fails. The rows mix the plain and the Internal accessors, which must
// agree on the format. The 0.1f row shows float precision: the float widens to 0.100000001490116
// at 15 significant digits, and that text has to narrow back to exactly 0.1f.
std::vector<TypedCase> TypedCases() {
    return {
        {"int", "stats_boot_count", "", [](SaveDataManager& m) { m.SetIntInternal("stats_boot_count", "", 3); },
         [](const SaveDataManager& m) { EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 3); },
         R"({"stats_boot_count":3})"},
        {"negative int", "stats_boot_count", "",
         [](SaveDataManager& m) { m.SetInt("stats_boot_count", "", std::numeric_limits<int32_t>::min()); },
         [](const SaveDataManager& m) {
             // The smallest 32-bit value has no positive counterpart in its type, so a parser that
             // reads the digits first and negates afterwards would overflow here.
             EXPECT_EQ(m.GetInt("stats_boot_count", "", 0), std::numeric_limits<int32_t>::min());
         },
         R"({"stats_boot_count":-2147483648})"},
        {"bool true", "RATING_SHOWN", "", [](SaveDataManager& m) { m.SetBoolInternal("RATING_SHOWN", "", true); },
         [](const SaveDataManager& m) {
             // A boolean is kept as the number 1, which is why the integer reader on the next line
             // sees 1 and not its default of 5.
             EXPECT_TRUE(m.GetBoolInternal("RATING_SHOWN", "", false));
             EXPECT_EQ(m.GetIntInternal("RATING_SHOWN", "", 5), 1);
         },
         R"({"RATING_SHOWN":1})"},
        {"bool false", "haptic_enabled", "", [](SaveDataManager& m) { m.SetBool("haptic_enabled", "", false); },
         [](const SaveDataManager& m) { EXPECT_FALSE(m.GetBool("haptic_enabled", "", true)); },
         R"({"haptic_enabled":0})"},
        {"float", "player_speed", "", [](SaveDataManager& m) { m.SetFloatInternal("player_speed", "", 0.1f); },
         [](const SaveDataManager& m) { EXPECT_EQ(m.GetFloatInternal("player_speed", "", 9.0f), 0.1f); },
         R"({"player_speed":0.100000001490116})"},
        {"whole float", "player_speed", "", [](SaveDataManager& m) { m.SetFloat("player_speed", "", 2.0f); },
         [](const SaveDataManager& m) { EXPECT_EQ(m.GetFloat("player_speed", "", 9.0f), 2.0f); },
         R"({"player_speed":2})"},
        {"text", "vendor_id", "", [](SaveDataManager& m) { m.SetStringInternal("vendor_id", "", "A\"b\\c"); },
         [](const SaveDataManager& m) { EXPECT_EQ(m.GetStringInternal("vendor_id", "", std::nullopt), "A\"b\\c"); },
         R"({"vendor_id":"A\"b\\c"})"},
        {"none text", "original_install_version", "",
         [](SaveDataManager& m) { m.SetStringInternal("original_install_version", "", std::nullopt); },
         [](const SaveDataManager& m) {
             // A stored null counts as present: the reader answers nullopt, and "default" would
             // come back only if the key were absent.
             EXPECT_EQ(m.GetStringInternal("original_install_version", "", "default"), std::nullopt);
         },
         R"({"original_install_version":null})"},
        {"long", "stats_install_time", "",
         [](SaveDataManager& m) { m.SetLongInternal("stats_install_time", "", 1767225600123LL); },
         [](const SaveDataManager& m) { EXPECT_EQ(m.GetLongInternal("stats_install_time", "", 0), 1767225600123LL); },
         R"({"stats_install_time":"1767225600123"})"},
        {"negative long", "simple_bank_money", "",
         [](SaveDataManager& m) { m.SetLong("simple_bank_money", "", std::numeric_limits<int64_t>::min()); },
         [](const SaveDataManager& m) {
             // Quoted text keeps all 19 digits of the smallest 64-bit value, which a double could
             // not hold for 64-bit integers in general.
             EXPECT_EQ(m.GetLong("simple_bank_money", "", 0), std::numeric_limits<int64_t>::min());
         },
         R"({"simple_bank_money":"-9223372036854775808"})"},
        {"int with sub-key", "upgrade_manager_upgrade", "Upgrades.Speed",
         [](SaveDataManager& m) { m.SetIntInternal("upgrade_manager_upgrade", "Upgrades.Speed", 4); },
         [](const SaveDataManager& m) {
             EXPECT_EQ(m.GetIntInternal("upgrade_manager_upgrade", "Upgrades.Speed", 0), 4);
         },
         R"({"upgrade_manager_upgradeUpgrades.Speed":4})"},
        {"long with sub-key", "time_agreed_", "consent1",
         [](SaveDataManager& m) { m.SetLongInternal("time_agreed_", "consent1", -5); },
         [](const SaveDataManager& m) { EXPECT_EQ(m.GetLongInternal("time_agreed_", "consent1", 0), -5); },
         R"({"time_agreed_consent1":"-5"})"},
    };
}

// Checks each row three times: in memory straight after the write, as JSON in the store after
// Save, and once more from a restarted manager. A failure thus tells apart a wrong write, a wrong
// encoding and a wrong decoding.
TEST_F(SaveDataTest, TypedValuesReadBackBeforeAndAfterARestart) {
    for (const auto& c : TypedCases()) {
        SCOPED_TRACE(c.name);
        // Rows reuse keys such as stats_boot_count and player_speed. Without the emptied and
        // flushed store, the restart below would load the bucket of an earlier row and its values
        // would show up in the expected JSON.
        Store().DeleteAll();
        ASSERT_TRUE(Store().Flush());
        auto& m = Restart();
        c.write(m);
        c.check(m);
        ASSERT_TRUE(m.Save());
        // Buckets are stored under their own names, not under the names of the values in them, so
        // the storage entry has to be looked up through the bucket.
        std::string storageKey = m.GetBucketForKey(c.key)->GetBucketKey();
        // Compares the key table only, so the row texts need not repeat whatever else the stored
        // form carries, such as the application version.
        EXPECT_EQ(KeyTableOf(Store().GetString(storageKey)), c.storedJson);
        c.check(Restart());
    }
}

TEST_F(SaveDataTest, NonAsciiTextIsStoredAsEscapes) {
    auto& m = Start();
    m.SetString("current_cosmetic", "hat", "caf\xC3\xA9");
    // SaveToDisk only hands the bucket to the store. The separate Flush further down is what lets
    // the value outlive the restart.
    m.SaveToDisk();
    EXPECT_EQ(KeyTableOf(Store().GetString("BUCKET_GAMEPLAYSUBMODULE")), R"({"current_cosmetichat":"caf\u00e9"})");
    ASSERT_TRUE(Store().Flush());
    EXPECT_EQ(Restart().GetString("current_cosmetic", "hat", ""), "caf\xC3\xA9");
}

// Writes 1, 2 and 3 under one key with three different sub-keys, the empty one included, and
// expects none of them to overwrite or answer for another.
TEST_F(SaveDataTest, SubKeysMakeIndependentFullKeys) {
    auto& m = Start();
    m.SetIntInternal("interstitial_boot_counter", "", 1);
    m.SetIntInternal("interstitial_boot_counter", "boot", 2);
    m.SetIntInternal("interstitial_boot_counter", "level", 3);
    EXPECT_EQ(m.GetIntInternal("interstitial_boot_counter", "", 0), 1);
    EXPECT_EQ(m.GetIntInternal("interstitial_boot_counter", "boot", 0), 2);
    EXPECT_EQ(m.GetIntInternal("interstitial_boot_counter", "level", 0), 3);
    // An unknown sub-key does not fall back to the value kept without a sub-key: the answer is the
    // default -1, not 1.
    EXPECT_EQ(m.GetIntInternal("interstitial_boot_counter", "other", -1), -1);

    // The full key is the key followed directly by the sub-key.
    const auto& data = m.GetBucketForKey("interstitial_boot_counter")->GetData();
    EXPECT_TRUE(data.Contains("interstitial_boot_counterboot"));
    EXPECT_TRUE(data.Contains("interstitial_boot_counterlevel"));

    // Removes one full key only; the entry without a sub-key must still read 1 afterwards.
    m.DeleteKey("interstitial_boot_counter", "boot");
    EXPECT_EQ(m.GetIntInternal("interstitial_boot_counter", "boot", 0), 0);
    EXPECT_EQ(m.GetIntInternal("interstitial_boot_counter", "", 0), 1);
}

// Entries exist in the plain store under both names, yet the readers answer their defaults. The
// registration check therefore comes before the plain-store fallback, and an unregistered name
// never reaches that fallback.
TEST_F(SaveDataTest, ReadsOfUnregisteredKeysAnswerTheDefaultWithoutTheStore) {
    PutStored("no_such_key", "plain");
    Store().SetInt("no_such_int", 5);
    auto& m = Start();
    EXPECT_EQ(m.GetIntInternal("no_such_int", "", 9), 9);
    EXPECT_EQ(m.GetFloatInternal("no_such_int", "", 1.5f), 1.5f);
    EXPECT_EQ(m.GetStringInternal("no_such_key", "", "d"), "d");
    // A default of nullopt is passed through as it is and does not turn into an empty text.
    EXPECT_EQ(m.GetStringInternal("no_such_key", "", std::nullopt), std::nullopt);
    EXPECT_EQ(m.GetLongInternal("no_such_key", "", 77), 77);
    EXPECT_TRUE(m.GetBoolInternal("no_such_key", "", true));
    EXPECT_TRUE(m.GetList<std::string>("no_such_key", "").empty());
}

// A mistyped key must fail loudly on a write, with std::logic_error, although a read of the same
// key quietly answers its default.
TEST_F(SaveDataTest, WritesAndDeletesOfUnregisteredKeysThrowAndStoreNothing) {
    auto& m = Start();
    // Each operation is wrapped in a lambda so that it runs inside EXPECT_THROW, one at a time and
    // under its own name.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"SetIntInternal", [&] { m.SetIntInternal("nope", "", 1); }},
        {"SetBoolInternal", [&] { m.SetBoolInternal("nope", "", true); }},
        {"SetFloatInternal", [&] { m.SetFloatInternal("nope", "", 1.0f); }},
        {"SetStringInternal", [&] { m.SetStringInternal("nope", "", "x"); }},
        {"SetLongInternal", [&] { m.SetLongInternal("nope", "", 1); }},
        {"SetValue", [&] { m.SetValue("nope", "sub", JsonValue(1)); }},
        {"SetList", [&] { m.SetList<std::string>("nope", "", {"a"}); }},
        {"SetDictionary", [&] { m.SetDictionary("nope", "", std::map<std::string, int32_t>{{"a", 1}}); }},
        {"DeleteKey", [&] { m.DeleteKey("nope", ""); }},
        {"DeleteKeyInternal", [&] { m.DeleteKeyInternal("nope"); }},
        // The sub-key does not make a registered key out of a prefix.
        {"prefix with sub-key", [&] { m.SetIntInternal("stats_boot", "_count", 1); }},
    };
    for (const auto& [name, op] : operations) {
        SCOPED_TRACE(name);
        EXPECT_THROW(op(), std::logic_error);
    }
    // An exception alone would not show that nothing happened before it. Looking through all
    // buckets catches an operation that stored a value or set a dirty flag and threw only
    // afterwards.
    for (const auto& bucket : m.GetBuckets()) {
        EXPECT_TRUE(bucket->GetData().Empty()) << bucket->GetBucketKey();
        EXPECT_FALSE(bucket->NeedsSaveToDisk()) << bucket->GetBucketKey();
    }
}

// A read looks in the bucket under the full key first and then in the plain store under the key
// without its sub-key. Registered keys can therefore be answered by an entry that no bucket holds,
// until a bucket value hides it.
TEST_F(SaveDataTest, PlainStoreEntriesAnswerUntilTheFirstWrite) {
    Store().SetInt("stats_session_count", 12);
    Store().SetFloat("progress_reward_current_progress", 0.75f);
    Store().SetString("AB_TEST_GROUP", "groupB");
    Store().SetString("stats_install_time", "123");
    ASSERT_TRUE(Store().Flush());
    auto& m = Start();

    EXPECT_EQ(m.GetIntInternal("stats_session_count", "", 0), 12);
    EXPECT_EQ(m.GetIntInternal("stats_session_count", "any_sub", 0), 12);  // the plain key, without sub-key
    EXPECT_FLOAT_EQ(m.GetFloatInternal("progress_reward_current_progress", "", 0.0f), 0.75f);
    EXPECT_EQ(m.GetStringInternal("AB_TEST_GROUP", "test7", std::nullopt), "groupB");
    EXPECT_EQ(m.GetLongInternal("stats_install_time", "", 42), 42);  // no plain fallback for 64-bit values
    // A plain entry of another type answers the reader's default.
    EXPECT_EQ(m.GetIntInternal("AB_TEST_GROUP", "", -3), -3);

    // From here the bucket holds these two full keys and hides the plain entries for them. The
    // fallback is decided per full key: "test7" now answers groupC while "other" still finds
    // groupB.
    m.SetIntInternal("stats_session_count", "", 13);
    m.SetStringInternal("AB_TEST_GROUP", "test7", "groupC");
    EXPECT_EQ(m.GetIntInternal("stats_session_count", "", 0), 13);
    EXPECT_EQ(m.GetStringInternal("AB_TEST_GROUP", "test7", std::nullopt), "groupC");
    EXPECT_EQ(m.GetStringInternal("AB_TEST_GROUP", "other", std::nullopt), "groupB");

    // The fallback never copies the plain entry into the bucket, nor deletes it.
    EXPECT_FALSE(m.GetBucketForKey("progress_reward_current_progress")->NeedsSaveToDisk());
    ASSERT_TRUE(m.Save());
    auto& again = Restart();
    // The restarted manager reads 13 from the bucket although the plain entry still says 12, so
    // the bucket wins after a reload too.
    EXPECT_EQ(again.GetIntInternal("stats_session_count", "", 0), 13);
    EXPECT_TRUE(Store().HasKey("stats_session_count"));
    EXPECT_EQ(Store().GetInt("stats_session_count"), 12);
}

// Separates an absent key from a stored value other than 1. An absent key returns whichever
// default is passed, while a stored 2 or 0 reads false even with a default of true.
TEST_F(SaveDataTest, BoolIsTrueOnlyForOneAndDefaultsOnlyWhenAbsent) {
    auto& m = Start();
    EXPECT_TRUE(m.GetBoolInternal("RATING_SHOWN", "", true));
    EXPECT_FALSE(m.GetBoolInternal("RATING_SHOWN", "", false));
    m.SetIntInternal("RATING_SHOWN", "", 2);
    EXPECT_FALSE(m.GetBoolInternal("RATING_SHOWN", "", true));
    m.SetIntInternal("RATING_SHOWN", "", 0);
    EXPECT_FALSE(m.GetBoolInternal("RATING_SHOWN", "", true));
}

// Two different failures give two different answers: a text that does not parse reads as 0, while
// a value that is not a text, or is absent, gives the caller's default of 42.
TEST_F(SaveDataTest, LongReadsParseStoredText) {
    auto& m = Start();
    // The text of twenty nines lies beyond the 64-bit maximum of 9223372036854775807. It must read
    // as 0, neither clamped to that maximum nor wrapped around.
    struct Case {
        JsonValue stored;
        int64_t expected;
    } cases[] = {
        {JsonValue("abc"), 0},
        {JsonValue(""), 0},
        {JsonValue("99999999999999999999"), 0},
        {JsonValue("-17"), -17},
        {JsonValue("1767225600123"), 1767225600123LL},
        {JsonValue(5), 42},  // not a text: the default
    };
    for (const auto& c : cases) {
        // SetValue stores the JSON value as given, which lets the test plant kinds that
        // SetLongInternal would never write, such as the bare number 5.
        m.SetValue("stats_install_time", "", c.stored);
        EXPECT_EQ(m.GetLongInternal("stats_install_time", "", 42), c.expected);
    }
    m.DeleteKey("stats_install_time", "");
    EXPECT_EQ(m.GetLongInternal("stats_install_time", "", 42), 42);
}

// The float reader is the lenient one: it takes 32-bit and 64-bit integers, floats and numeric
// text. Text that does not parse gives the default -1, unlike the 64-bit reader, which answers 0.
// A boolean is not treated as a number.
TEST_F(SaveDataTest, FloatReadsConvertNumbersAndParseText) {
    auto& m = Start();
    // The expected values are all exactly representable as floats, 5000000000 included, so the
    // plain equality below needs no tolerance.
    struct Case {
        JsonValue stored;
        float expected;
    } cases[] = {
        {JsonValue(3), 3.0f},
        {JsonValue(int64_t{5000000000}), 5e9f},
        {JsonValue(1.25f), 1.25f},
        {JsonValue("2.5"), 2.5f},
        {JsonValue("x"), -1.0f},
        {JsonValue(true), -1.0f},
    };
    for (const auto& c : cases) {
        m.SetValue("player_speed", "", c.stored);
        EXPECT_EQ(m.GetFloatInternal("player_speed", "", -1.0f), c.expected);
    }
}

// Neither reader converts: the text "7" is not parsed into an integer, and the integer 7 is not
// printed as text. Callers have to read with the type they wrote.
TEST_F(SaveDataTest, ReadsOfAnotherKindAnswerTheDefault) {
    auto& m = Start();
    m.SetStringInternal("stats_boot_count", "", "7");
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", -1), -1);
    m.SetIntInternal("vendor_id", "", 7);
    EXPECT_EQ(m.GetStringInternal("vendor_id", "", "d"), "d");
}

// Contrasts the two deletions. DeleteKey removes only the bucket value, so the plain entry behind
// it becomes visible again. DeleteKeyInternal called with the key alone removes both, so the next
// read reaches the default.
TEST_F(SaveDataTest, DeleteKeyInternalWithoutSubKeyAlsoDropsThePlainEntry) {
    Store().SetInt("stats_boot_count", 8);
    Store().SetInt("stats_session_count", 9);
    ASSERT_TRUE(Store().Flush());
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 1);
    m.SetIntInternal("stats_session_count", "", 1);

    m.DeleteKey("stats_boot_count", "");
    // The bucket value 1 is gone and the read falls back to the plain 8.
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 8);  // plain entry kept

    m.DeleteKeyInternal("stats_session_count");
    EXPECT_FALSE(Store().HasKey("stats_session_count"));
    EXPECT_EQ(m.GetIntInternal("stats_session_count", "", 0), 0);
}

// ---- dirty tracking and when buckets are written ----

class SaveDataWritesTest : public SaveDataFixture {
protected:
    // Marks every storage entry with a sentinel, so that a rewrite shows.
    void MarkAll(const SaveDataManager& m) {
        // Writes straight to the store, behind the manager's back, so no bucket becomes dirty
        // through the marking itself.
        for (const auto& b : m.GetBuckets()) Store().SetString(b->GetBucketKey(), "sentinel");
    }
    // Gives the storage keys whose sentinel is gone, in the order of GetBuckets. Expected lists in
    // the tests have to follow that order.
    std::vector<std::string> Rewritten(const SaveDataManager& m) {
        std::vector<std::string> keys;
        for (const auto& b : m.GetBuckets())
            if (Store().GetString(b->GetBucketKey()) != "sentinel") keys.push_back(b->GetBucketKey());
        return keys;
    }
};

// Starting on an empty store must not count as a change. Save succeeds with nothing to do, and no
// bucket leaves an entry behind.
TEST_F(SaveDataWritesTest, AFirstStartWritesNothingAndLeavesEveryBucketClean) {
    auto& m = Start();
    // Guards the loops below, which would pass without checking anything on an empty list. Adding
    // or removing a bucket means changing this number.
    ASSERT_EQ(m.GetBuckets().size(), 17u);
    for (const auto& b : m.GetBuckets()) EXPECT_FALSE(b->NeedsSaveToDisk());
    ASSERT_TRUE(m.Save());
    for (const auto& b : m.GetBuckets()) EXPECT_FALSE(Store().HasKey(b->GetBucketKey()));
}

// Changes values in two buckets and leaves the others untouched, then compares which sentinels
// survive each event.
TEST_F(SaveDataWritesTest, PauseWritesOnlyDirtyBucketsAndResumeWritesNothing) {
    auto& m = Start();
    MarkAll(m);
    m.SetIntInternal("stats_boot_count", "", 3);
    m.SetBoolInternal("MUSIC_ENABLED", "", false);

    // The argument false means resume. It is tried while both buckets are still dirty, so an empty
    // result shows that resume does not write, not that there was nothing to write.
    EXPECT_TRUE(m.DoOnApplicationPause(false));
    EXPECT_TRUE(Rewritten(m).empty());

    EXPECT_TRUE(m.DoOnApplicationPause(true));
    EXPECT_EQ(Rewritten(m), (std::vector<std::string>{"BUCKET_USE_STATS", "Audio"}));

    // Written buckets are clean again: a second pause rewrites nothing.
    MarkAll(m);
    // The sentinels were put back just before, since the first pause had replaced two of them.
    // With all flags clear again, they must all survive.
    EXPECT_TRUE(m.DoOnApplicationPause(true));
    EXPECT_TRUE(Rewritten(m).empty());
}

// The test itself calls neither Save nor Flush, so the values can survive the restart only through
// the writing and flushing done by pause and quit.
TEST_F(SaveDataWritesTest, PauseAndQuitFlushSoValuesSurviveARestart) {
    {
        // The inner scope ends this reference before Restart replaces the manager.
        auto& m = Start();
        m.SetIntInternal("stats_boot_count", "", 3);
        EXPECT_TRUE(m.DoOnApplicationPause(true));
        m.SetIntInternal("completed_stage_count", "", 12);
        EXPECT_TRUE(m.DoOnApplicationQuit());
    }
    auto& m = Restart();
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 3);
    EXPECT_EQ(m.GetIntInternal("completed_stage_count", "", 0), 12);
}

// SQLite in write-ahead mode keeps committed changes in a "-wal" file next to the database until a
// checkpoint moves them over. Pause and quit must do that move for earlier saves as well as their
// own, and the test proves it by reading a copy of the main file alone.
TEST_F(SaveDataWritesTest, PauseAndQuitLeaveEverySaveInTheStoresMainFile) {
    struct Case {
        const char* when;
        std::function<bool(SVCore::SaveData::SaveDataManager&)> write;
    } cases[] = {
        {"pause", [](auto& m) { return m.DoOnApplicationPause(true); }},
        {"quit", [](auto& m) { return m.DoOnApplicationQuit(); }},
    };
    // Makes each written value new: 1 and 2 in the pause round, 3 and 4 in the quit round. A
    // repeated value could match what the bucket last wrote and be skipped, leaving nothing to
    // check.
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        auto& m = Start();
        // An earlier save waits in the store's log.
        m.SetIntInternal("completed_stage_count", "", ++round);
        ASSERT_TRUE(m.Save());
        m.SetIntInternal("stats_boot_count", "", ++round);
        ASSERT_TRUE(c.write(m));

        // The store stays open, as when the process is killed now: the main
        // file alone holds both saves.
        std::error_code ec;
        // The log must exist and be empty. If the file were missing, file_size would report an
        // error and return the largest value of its type, so the expectation would fail as well.
        EXPECT_EQ(std::filesystem::file_size(m_storePath + "-wal", ec), 0u);
        // Opening the original path would let SQLite read the log beside it. The copy has no log
        // next to its name, so it shows only what the main file holds.
        const std::string copy = (m_dir / "copy.sqlite").string();
        std::filesystem::copy_file(m_storePath, copy, std::filesystem::copy_options::overwrite_existing);
        auto alone = Platform::KeyValueStore::Open(copy);
        for (const char* bucket : {"BUCKET_USE_STATS", "BUCKET_GAMEPLAY"}) {
            // Without this, an entry missing from both stores could pass the comparison below by
            // being equally absent.
            EXPECT_TRUE(Store().HasKey(bucket)) << bucket;
            EXPECT_EQ(alone->GetString(bucket), Store().GetString(bucket)) << bucket;
        }
        // Closes the copy before its file is removed, since some platforms refuse to delete an
        // open file.
        alone.reset();
        std::filesystem::remove(copy);
    }
}

// Shows two ways to lose a change: a resume, which does not write at all, and SaveToDisk without a
// Flush, which leaves the write pending in the store.
TEST_F(SaveDataWritesTest, ValuesNotWrittenAreLostAtARestart) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 3);
    EXPECT_TRUE(m.DoOnApplicationPause(false));
    EXPECT_EQ(Restart().GetIntInternal("stats_boot_count", "", 0), 0);

    auto& again = Start();
    again.SetIntInternal("stats_boot_count", "", 4);
    again.SaveToDisk();  // written to the store but never flushed
    EXPECT_EQ(Restart().GetIntInternal("stats_boot_count", "", 0), 0);
}

// Deleting a key that is not there must not touch the dirty flag in either direction. It may not
// clear the flag that the write of 3 set, nor set it on a clean bucket.
TEST_F(SaveDataWritesTest, DeletingAnAbsentKeyKeepsEarlierChangesDirty) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 3);
    m.DeleteKey("stats_session_count", "");
    EXPECT_TRUE(m.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(Restart().GetIntInternal("stats_boot_count", "", 0), 3);

    // The same call on a clean bucket leaves it clean. Deleting stats_boot_count, which was loaded
    // from the store, is a real change and marks the bucket.
    auto& again = Start();
    again.DeleteKey("stats_session_count", "");
    EXPECT_FALSE(again.GetBucketForKey("stats_session_count")->NeedsSaveToDisk());
    again.DeleteKey("stats_boot_count", "");
    EXPECT_TRUE(again.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());
}

// DeleteAll removes the stored entries at once and empties the buckets in memory. The next Save
// then writes an empty table for each bucket, even those that never held a value, unlike a first
// start, which writes none.
TEST_F(SaveDataWritesTest, DeleteAllLeavesEveryBucketHoldingAnEmptyTable) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 3);
    m.SetIntInternal("stage_lose_count", "", 2);
    ASSERT_TRUE(m.Save());
    // Uses the name of a registered key but holds text, so the integer fallback cannot read it and
    // the value after DeleteAll is the default 0.
    PutStored("stats_boot_count", "plain entries outside the buckets stay");

    m.DeleteAll();
    EXPECT_FALSE(Store().HasKey("BUCKET_USE_STATS"));
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 0);
    ASSERT_TRUE(m.Save());
    for (const auto& b : m.GetBuckets()) {
        SCOPED_TRACE(b->GetBucketKey());
        EXPECT_EQ(Store().GetString(b->GetBucketKey()), SaveDataTesting::CurrentForm("{}"));
    }
    EXPECT_TRUE(Store().HasKey("stats_boot_count"));
}

// One value that cannot be encoded holds back its whole bucket. The stored entry stays as it was,
// with the boot count 3, while the 4 set afterwards waits in memory.
TEST_F(SaveDataWritesTest, AValueJsonCannotHoldKeepsTheStoredBucketAndStaysPending) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 3);
    ASSERT_TRUE(m.Save());
    const std::string before = Store().GetString("BUCKET_USE_STATS");

    m.SetValue("stats_session_count", "", JsonValue(JsonUnsupported{"Handle"}));
    m.SetIntInternal("stats_boot_count", "", 4);
    // Save still reports success here, so callers learn of the skipped bucket only from the
    // warning and from the flag that stays set.
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(Store().GetString("BUCKET_USE_STATS"), before);
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_TRUE(m.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());

    // Once the value is replaced the bucket is written again.
    m.SetIntInternal("stats_session_count", "", 1);
    ASSERT_TRUE(m.Save());
    // Replacing the unsupported value keeps its place in the table, and the boot count that had
    // been waiting is written along with it.
    EXPECT_EQ(KeyTableOf(Store().GetString("BUCKET_USE_STATS")), R"({"stats_boot_count":4, "stats_session_count":1})");
}

// A bucket set again to what its last write holds is not encoded or written
// again; it is written again when the store lost that write, and when the
// application version changed.
TEST_F(SaveDataWritesTest, ABucketSetBackToItsLastWriteIsNotWrittenAgainWhileTheStoreHoldsIt) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 3);
    ASSERT_TRUE(m.Save());
    const std::string written = Store().GetString("BUCKET_USE_STATS");

    // Setting an equal value still marks the bucket dirty. The comparison with the last write
    // happens later, when the bucket is saved.
    m.SetIntInternal("stats_boot_count", "", 3);
    ASSERT_TRUE(m.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());
    // SaveToDisk is used because Save would also flush, and an unwanted write would then no longer
    // show up as a pending change.
    m.SaveToDisk();
    EXPECT_FALSE(Store().HasPendingChanges());
    EXPECT_FALSE(m.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());

    struct Case {
        const char* what;
        // Alters the store directly, without telling the manager, so the manager has to notice the
        // loss by looking at the store.
        void (*lose)(Platform::KeyValueStore&);
    };
    const Case cases[] = {
        {"entry deleted", [](Platform::KeyValueStore& s) { s.DeleteKey("BUCKET_USE_STATS"); }},
        {"entry replaced", [](Platform::KeyValueStore& s) { s.SetString("BUCKET_USE_STATS", "{}"); }},
        {"store emptied", [](Platform::KeyValueStore& s) { s.DeleteAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.lose(Store());
        ASSERT_TRUE(Store().Flush());
        // The value is the same as before; setting it only marks the bucket dirty, because a clean
        // bucket would not be looked at. What makes the write happen is the changed store.
        m.SetIntInternal("stats_boot_count", "", 3);
        ASSERT_TRUE(m.Save());
        EXPECT_EQ(Store().GetString("BUCKET_USE_STATS"), written);
    }

    Platform::DeviceInfo::SetApplicationVersion("9.9");
    m.SetIntInternal("stats_boot_count", "", 3);
    ASSERT_TRUE(m.Save());
    // The key table is unchanged, but the stored form carries the application version, so skipping
    // the write would leave the old version in place.
    EXPECT_EQ(Store().GetString("BUCKET_USE_STATS"), SaveDataTesting::CurrentForm(KeyTableOf(written), "9.9"));
}

// The writer keeps to the same bound as the loader. Otherwise a bucket could be saved that the
// next start refuses to read, losing all its values.
TEST_F(SaveDataWritesTest, AKeyTablePastWhatTheLoaderReadsIsNotSavedAndTheStoredEntryKept) {
    constexpr std::size_t MAX = SVCore::SaveData::BucketBase::MAX_STORED_BYTES;
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 3);
    ASSERT_TRUE(m.Save());
    const std::string before = Store().GetString("BUCKET_USE_STATS");

    // {"stats_boot_count":3, "current_install_version":"aaa..."} of MAX + 1 bytes.
    const std::string frame = R"({"stats_boot_count":3, "current_install_version":""})";
    // The frame is 52 bytes long, so MAX - 51 letters bring the table to MAX + 1. The letter 'a'
    // needs no escape and adds exactly one byte each time.
    m.SetStringInternal("current_install_version", "", std::string(MAX + 1 - frame.size(), 'a'));
    ASSERT_TRUE(m.Save());
    EXPECT_EQ(Store().GetString("BUCKET_USE_STATS"), before);
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_TRUE(m.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());

    // One byte less is the largest bucket that is written, and it reads back.
    m.SetStringInternal("current_install_version", "", std::string(MAX - frame.size(), 'a'));
    ASSERT_TRUE(m.Save());
    EXPECT_FALSE(m.GetBucketForKey("stats_boot_count")->NeedsSaveToDisk());
    auto& again = Restart();
    EXPECT_EQ(again.GetStringInternal("current_install_version", "", std::nullopt)->size(), MAX - frame.size());
    EXPECT_EQ(again.GetIntInternal("stats_boot_count", "", 0), 3);
}

TEST_F(SaveDataWritesTest, AStoredEntryPastTheBoundIsNotDecoded) {
    constexpr std::size_t MAX = SVCore::SaveData::BucketBase::MAX_STORED_BYTES;
    // A plain-form entry that would read well but for its size.
    const std::string frame = R"({"MUSIC_ENABLED":0, "pad":""})";
    std::string stored = frame;
    stored.insert(frame.size() - 2, std::string(MAX + 1 - frame.size(), ' '));
    PutStored("Audio", stored);
    auto& m = Restart();
    EXPECT_TRUE(m.GetBucketForStorageKey("Audio")->GetData().Empty());
    // The entry stores 0, so the default 1 shows that nothing was taken from it.
    EXPECT_EQ(m.GetIntInternal("MUSIC_ENABLED", "", 1), 1);
    EXPECT_TRUE(m_log->Contains(Engine::LogLevel::Warning, "larger than"));
}

// ---- lists and dictionaries ----

struct Cosmetic {
    // A small element type for lists of objects. The defaulted comparison lets whole vectors be
    // compared in the expectations.
    std::string id;
    int32_t level = 0;
    bool operator==(const Cosmetic&) const = default;
};

}  // namespace

// The specialization must be written outside the unnamed namespace and before the first use of a
// Cosmetic list, which is why that namespace is closed above and opened again below.
template <>
struct SVCore::SaveData::PlainJsonTraits<Cosmetic> {
    // The order of the Set calls decides the order in the stored text, which a test below compares
    // literally as {"id":"hat","level":2}.
    static SVCore::Utils::JsonValue ToJson(const Cosmetic& c) {
        SVCore::Utils::JsonTable t;
        t.Set("id", c.id);
        t.Set("level", c.level);
        return t;
    }
    // Only a value that is no table is refused. A missing field, or one of the wrong kind, keeps
    // its default of an empty id or level 0.
    static std::optional<Cosmetic> FromJson(const SVCore::Utils::JsonValue& v) {
        const auto* t = v.GetTable();
        if (t == nullptr) return std::nullopt;
        Cosmetic c;
        if (const auto* id = t->Find("id"); id && id->IsString()) c.id = id->AsString();
        if (const auto* level = t->Find("level"); level && level->IsInt()) c.level = level->AsInt();
        return c;
    }
};

namespace {

// A list is encoded into one text and kept as an ordinary string value under the full key, so
// GetStringInternal can show its exact form. Clearing a list stores an empty savedList and does
// not remove the key.
TEST_F(SaveDataTest, ListsAreStoredAsSavedListTexts) {
    auto& m = Start();
    EXPECT_TRUE(m.GetList<std::string>("unlocked_items", "Knuckles").empty());

    m.SetList<std::string>("unlocked_items", "Knuckles", {"a", "b"});
    EXPECT_EQ(m.GetList<std::string>("unlocked_items", "Knuckles"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(m.GetStringInternal("unlocked_items", "Knuckles", ""), R"({"savedList":["a","b"]})");
    EXPECT_TRUE(m.GetList<std::string>("unlocked_items", "").empty());

    m.SetList<std::string>("seen_cosmetics", "", {});
    EXPECT_EQ(m.GetStringInternal("seen_cosmetics", "", ""), R"({"savedList":[]})");
    m.SetList<int32_t>("skipped_items", "", {3, -1});
    EXPECT_EQ(m.GetStringInternal("skipped_items", "", ""), R"({"savedList":[3,-1]})");
    m.SetList<Cosmetic>("skipped_items", "objects", {{"hat", 2}});
    EXPECT_EQ(m.GetStringInternal("skipped_items", "objects", ""), R"({"savedList":[{"id":"hat","level":2}]})");

    ASSERT_TRUE(m.Save());
    auto& again = Restart();
    EXPECT_EQ(again.GetList<std::string>("unlocked_items", "Knuckles"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(again.GetList<int32_t>("skipped_items", ""), (std::vector<int32_t>{3, -1}));
    EXPECT_EQ(again.GetList<Cosmetic>("skipped_items", "objects"), (std::vector<Cosmetic>{{"hat", 2}}));
}

// A list is read whole or not at all: ["a",1] read as texts gives an empty list, not one holding
// "a". A bare array without the savedList member is refused too.
TEST_F(SaveDataTest, UnreadableListTextsAnswerAnEmptyList) {
    auto& m = Start();
    const char* texts[] = {
        "not json", R"(["a"])", R"({"savedList":"a"})", R"({"savedList":["a",1]})", R"({"savedList":["a")",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        m.SetStringInternal("unlocked_items", "", text);
        EXPECT_TRUE(m.GetList<std::string>("unlocked_items", "").empty());
    }
    // Whitespace, escapes and unknown members are accepted. The raw literal keeps the backslashes
    // for the JSON parser, which turns them into the two bytes of U+00E9 and a line feed.
    m.SetStringInternal("unlocked_items", "", R"({ "savedList" : [ "x\u00e9\n" ] , "extra":1 })");
    EXPECT_EQ(m.GetList<std::string>("unlocked_items", ""), (std::vector<std::string>{"x\xC3\xA9\n"}));
}

// Key and value belong together by their position in the two lists. The map is sorted, so x comes
// before y in the stored text.
TEST_F(SaveDataTest, DictionariesAreStoredAsParallelKeyAndValueLists) {
    auto& m = Start();
    using Dict = std::map<std::string, int32_t>;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_TRUE((m.GetDictionary<std::string, int32_t>("seen_cosmetics", "d").empty()));

    m.SetDictionary("seen_cosmetics", "d", Dict{{"x", 1}, {"y", 2}});
    EXPECT_EQ(m.GetStringInternal("seen_cosmetics", "d", ""), R"({"key":["x","y"],"value":[1,2]})");
    EXPECT_EQ((m.GetDictionary<std::string, int32_t>("seen_cosmetics", "d")), (Dict{{"x", 1}, {"y", 2}}));

    // In the first row the second "a" ends the reading, so the first value 1 is kept and "c" is
    // never reached. Entries read before the stop are kept, whereas a list with a bad element is
    // dropped entirely.
    struct Case {
        const char* text;
        Dict expected;
    } cases[] = {
        {R"({"key":["a","b","a","c"],"value":[1,2,3,4]})", {{"a", 1}, {"b", 2}}},  // stops at a repeated key
        {R"({"key":["a","b","c"],"value":[1,2]})", {{"a", 1}, {"b", 2}}},          // stops where values end
        {R"({"key":["a"],"value":["one"]})", {}},
        {R"({"key":["a"]})", {}},
        {"[]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m.SetStringInternal("seen_cosmetics", "d", c.text);
        EXPECT_EQ((m.GetDictionary<std::string, int32_t>("seen_cosmetics", "d")), c.expected);
    }
}

// ---- server data ----

TEST_F(SaveDataTest, ServerDataFillsOnlyMissingKeysAndGreaterCountsWin) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 5);
    m.SetIntInternal("stats_session_count", "", 5);
    auto* bucket = m.GetBucketForKey("stats_boot_count");

    // The server's 9 does not replace the local 5, even though it is greater, because this call
    // only fills gaps. The missing number of plays is taken over as 4.
    SVCore::Utils::JsonTable server{{"stats_boot_count", 9}, {"total_number_of_plays", 4}};
    bucket->HandleServerData(&server);
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 5);
    EXPECT_EQ(m.GetIntInternal("total_number_of_plays", "", 0), 4);
    bucket->HandleServerData(nullptr);

    // Here the two parts are simply joined into stats_boot_count, and the server's 9 beats the
    // local 5. The lower count of 2 tried next must leave the local 5 alone.
    bucket->CompareKeysGreater(server, "stats_boot", "_count");
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 9);
    SVCore::Utils::JsonTable lower{{"stats_session_count", 2}};
    bucket->CompareKeysGreater(lower, "stats_session_count", "");
    EXPECT_EQ(m.GetIntInternal("stats_session_count", "", 0), 5);

    EXPECT_EQ(m.CutLegacyKey("agreed_consent1"), "agreed_consent1");
}

}  // namespace
