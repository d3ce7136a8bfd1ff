// The stored text of a bucket, byte for byte; the older plain form; and
// damaged stored entries, which must never stop start-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/save_data/save_data_fixture.h"

namespace {

using SaveDataTesting::Base64;
using SaveDataTesting::CurrentForm;
using SaveDataTesting::Gzip;
using SaveDataTesting::KeyTableOf;
using SaveDataTesting::SaveDataFixture;

class SaveDataStoredFormTest : public SaveDataFixture {};

// The expected text is put together with the fixture's own Base64 and Gzip and compared byte for
// byte. It therefore also depends on the writer's gzip settings: another compression level could
// fail this test although the data would still load.
TEST_F(SaveDataStoredFormTest, ASmallBucketIsStoredExactlyAsBuiltByHand) {
    auto& m = Start();
    m.SetIntInternal("completed_stage_count", "", 3);
    m.SetFloatInternal("player_speed", "", 0.1f);
    m.SetLongInternal("dynamic_difficulty_level", "", 1234567890123LL);
    m.SetBoolInternal("has_used_taser", "", true);
    m.SaveToDisk();

    // Members in the order they were first set, separated by a comma and a blank;
    // a float widened to 64 bits and written with 15 significant digits; a
    // 64-bit value as its decimal text; a bool as 1.
    const std::string keyTable =
        R"({"completed_stage_count":3, "player_speed":0.100000001490116, )"
        R"("dynamic_difficulty_level":"1234567890123", "has_used_taser":1})";
    const std::string gz = Gzip(keyTable);
    // Ten bytes is the length of a plain gzip header; the check also guards the two index reads
    // below.
    ASSERT_GE(gz.size(), 10u);
    // 0x1f 0x8b are the two bytes that open every gzip stream.
    EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
    const std::string expected = R"({"version":"3.4.1", "compressed":true, "data":")" + Base64(gz) + R"("})";

    const std::string stored = Store().GetString("BUCKET_GAMEPLAY");
    EXPECT_EQ(stored, expected);
    // Base64 encoders may wrap long lines; the stored text must stay on one.
    EXPECT_EQ(stored.find('\n'), std::string::npos);
    EXPECT_EQ(KeyTableOf(stored), keyTable);
}

TEST_F(SaveDataStoredFormTest, TheVersionIsTheApplicationsAtWritingAndIsNotReadBack) {
    Platform::DeviceInfo::SetApplicationVersion("9.9");
    // Has to be stored before Start, because the buckets are filled when the manager is
    // initialised.
    PutStored("BUCKET_RATING", CurrentForm(R"({"RATING_SHOWN":1})", "0.1-old"));
    auto& m = Start();
    EXPECT_TRUE(m.GetBoolInternal("RATING_SHOWN", "", false));
    m.SetBoolInternal("RATING_SHOWN", "", false);
    m.SaveToDisk();
    // The old version text is gone and 9.9 stands in its place. A false bool is written as 0 and
    // not left out.
    EXPECT_EQ(Store().GetString("BUCKET_RATING"), CurrentForm(R"({"RATING_SHOWN":0})", "9.9"));
}

TEST_F(SaveDataStoredFormTest, KeyTableNumbersKeepTheirWidth) {
    // The values cover the largest 32-bit integer, a number padded with zeros that reads as 1, a
    // 64-bit value held as text, and a number with a fraction read as a float.
    PutStored("BUCKET_USE_STATS",
              CurrentForm(R"({"stats_boot_count":2147483647, "total_number_of_plays":000000000001, )"
                          R"("stats_install_time":"1767225600123", "interstitials_watched":2.0})"));
    auto& m = Start();
    EXPECT_EQ(m.GetIntInternal("stats_boot_count", "", 0), 2147483647);
    EXPECT_EQ(m.GetIntInternal("total_number_of_plays", "", 0), 1);
    EXPECT_EQ(m.GetLongInternal("stats_install_time", "", 0), 1767225600123LL);
    EXPECT_EQ(m.GetFloatInternal("interstitials_watched", "", 0.0f), 2.0f);
    EXPECT_EQ(Warnings(), 0u);
}

struct PlainCase {
    const char* name;
    const char* stored;
    // The value expected when reading with a default of 1, so 0 means it was loaded and 1 means
    // the key was absent.
    int32_t musicEnabled;
    std::vector<const char*> keys;
};

TEST_F(SaveDataStoredFormTest, PlainFormEntriesLoadAndAreRewrittenInTheCurrentForm) {
    // Without "compressed":true the whole object is the key table. In the second case version,
    // data and compressed therefore become ordinary entries beside MUSIC_ENABLED, which makes four
    // keys.
    const PlainCase cases[] = {
        {"plain", R"({"MUSIC_ENABLED":0})", 0, {"MUSIC_ENABLED"}},
        {"compressed false", R"({"compressed":false, "version":"1.0", "data":"x", "MUSIC_ENABLED":0})", 0,
         {"compressed", "version", "data", "MUSIC_ENABLED"}},
        {"blanks around", "  {\n\"SFX_ENABLED\" : 0 }  ", 1, {"SFX_ENABLED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log->Clear();
        PutStored("Audio", c.stored);
        auto& m = Restart();
        EXPECT_EQ(m.GetIntInternal("MUSIC_ENABLED", "", 1), c.musicEnabled);
        const auto& data = m.GetBucketForStorageKey("Audio")->GetData();
        EXPECT_EQ(data.Size(), c.keys.size());
        for (const char* key : c.keys) EXPECT_TRUE(data.Contains(key)) << key;
        // Loading the plain form does not mark the bucket as changed, so the entry is converted
        // only once a value is set and saved.
        EXPECT_FALSE(m.GetBucketForStorageKey("Audio")->NeedsSaveToDisk());
        EXPECT_EQ(Warnings(), 0u);

        m.SetBoolInternal("SFX_ENABLED", "", true);
        ASSERT_TRUE(m.Save());
        const std::string stored = Store().GetString("Audio");
        // rfind from position 0 matches at the very start only, so this checks the opening of the
        // current form without fixing the data.
        EXPECT_EQ(stored.rfind(R"({"version":"3.4.1", "compressed":true, "data":")", 0), 0u) << stored;
        // Restart destroys the manager behind m and reads the file again, which shows that the old
        // value survived the change of form.
        EXPECT_EQ(Restart().GetIntInternal("MUSIC_ENABLED", "", 1), c.musicEnabled);
    }
}

struct DamagedCase {
    const char* name;
    std::string stored;
};

// The cases go inwards through the layers: the outer JSON, the type of the compressed flag, the
// data member, Base64, gzip, and last the key table. Cutting the gzip to 12 bytes leaves its
// 10-byte header and two bytes of the compressed data.
std::vector<DamagedCase> DamagedCases() {
    return {
        {"not JSON", "garbage"},
        {"truncated object", R"({"MUSIC_ENABLED":0)"},
        {"a list", "[1, 2]"},
        {"a text", R"("MUSIC_ENABLED")"},
        {"compressed not a boolean", R"({"compressed":"true", "data":"x"})"},
        {"compressed as 1", R"({"compressed":1, "MUSIC_ENABLED":0})"},
        {"data missing", R"({"version":"1.0", "compressed":true})"},
        {"data not a text", R"({"compressed":true, "data":5})"},
        {"data not Base64", R"({"compressed":true, "data":"@@not base64@@"})"},
        {"data not gzip", R"({"compressed":true, "data":")" + Base64("plainly not a gzip stream") + R"("})"},
        {"data truncated gzip",
         R"({"compressed":true, "data":")" + Base64(Gzip(R"({"MUSIC_ENABLED":0})").substr(0, 12)) + R"("})"},
        {"data not JSON", R"({"compressed":true, "data":")" + Base64(Gzip("MUSIC_ENABLED=0")) + R"("})"},
        {"data a list", R"({"compressed":true, "data":")" + Base64(Gzip("[0]")) + R"("})"},
    };
}

TEST_F(SaveDataStoredFormTest, DamagedEntriesStartEmptyAndUsableWithOneWarning) {
    for (const auto& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        PutStored("Audio", c.stored);
        PutStored("BUCKET_RATING", CurrentForm(R"({"RATING_SHOWN":1})"));
        // Cleared just before the restart, so the warning count below covers this one load.
        m_log->Clear();

        auto& m = Restart();
        // 15 core buckets and 2 game buckets: damage in one entry removes none of them.
        EXPECT_EQ(m.GetBuckets().size(), 17u);
        EXPECT_TRUE(m.GetBucketForStorageKey("Audio")->GetData().Empty());
        EXPECT_EQ(m.GetIntInternal("MUSIC_ENABLED", "", 1), 1);
        EXPECT_TRUE(m.GetBoolInternal("RATING_SHOWN", "", false));  // neighbours unaffected
        // One warning per damaged entry, whichever layer fails, and it must name the storage key.
        EXPECT_EQ(Warnings(), 1u);
        EXPECT_TRUE(m_log->Contains(Engine::LogLevel::Warning, "Audio"));

        m.SetIntInternal("MUSIC_ENABLED", "", 0);
        ASSERT_TRUE(m.Save());
        m_log->Clear();
        auto& again = Restart();
        // The saved 0 differs from the default of 1, so it can only come from the rewritten entry,
        // which now loads without a warning.
        EXPECT_EQ(again.GetIntInternal("MUSIC_ENABLED", "", 1), 0);
        EXPECT_EQ(Warnings(), 0u);
    }
}

// An empty text counts as nothing saved yet, unlike the damaged entries above, which do warn.
TEST_F(SaveDataStoredFormTest, AnEmptyStoredTextIsAnEmptyBucketWithoutWarning) {
    PutStored("Audio", "");
    auto& m = Start();
    EXPECT_TRUE(m.GetBucketForStorageKey("Audio")->GetData().Empty());
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(SaveDataStoredFormTest, TheStoreHoldsOneEntryPerStorageKey) {
    auto& m = Start();
    m.SetIntInternal("stats_boot_count", "", 1);
    m.SetIntInternal("stats_session_count", "", 2);
    m.SetIntInternal("interstitial_boot_counter", "loc", 3);
    ASSERT_TRUE(m.Save());
    m.SetIntInternal("stats_boot_count", "", 4);
    ASSERT_TRUE(m.Save());
    for (const auto& b : m.GetBuckets()) {
        const bool written = b->GetBucketKey() == "BUCKET_USE_STATS" || b->GetBucketKey() == "BUCKET_CROSS_PROMOTION";
        // Only the two buckets that were written to get an entry; saving leaves untouched buckets
        // out of the store.
        EXPECT_EQ(Store().HasKey(b->GetBucketKey()), written) << b->GetBucketKey();
    }
    // Setting stats_boot_count again replaces 1 with 4 in its first position, so the member order
    // does not change between saves.
    EXPECT_EQ(KeyTableOf(Store().GetString("BUCKET_USE_STATS")), R"({"stats_boot_count":4, "stats_session_count":2})");
    EXPECT_FALSE(Store().HasKey("stats_boot_count"));
}

}  // namespace
