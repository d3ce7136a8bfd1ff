/*
 * Runs the store against SQLite files in a temporary directory and checks what callers can rely
 * on: typed reads, changes that are visible at once but reach the file at a flush, and flushes
 * that land whole or not at all. Most tests write through one store, then open another on the same
 * path, because the first answers from its pending changes while the second shows what was
 * committed. A raw SQLite connection plays the competing writer or plants a trigger that makes a
 * flush fail. The tests near the end go through the process-wide default store, whose file lies
 * under the data root, so the root has to be set before the default is first used.
 */
#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::KeyValueStore;

// A second, raw connection to the same file, for locking and fault set-up.
class RawConnection {
public:
    // Throws because a constructor cannot host an ASSERT; gtest reports the exception as a failure
    // of the running test.
    explicit RawConnection(const std::string& path) {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) throw std::runtime_error("open failed");
    }
    // Closing the connection also rolls back a transaction left open, so a test that stops early
    // does not keep the file locked.
    ~RawConnection() { sqlite3_close(m_db); }
    bool Exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* m_db = nullptr;
};

class KeyValueStoreTest : public ::testing::Test {
protected:
    // The default store and the data root outlive a test, so both are put back here, the store
    // first, while the temporary directory still exists.
    void TearDown() override {
        KeyValueStore::ResetDefault();
        Platform::DataRoot::Reset();
    }
    std::unique_ptr<KeyValueStore> Open(int busyMillis = 2000) {
        // The braces fill the first field of Options by position, so the busy wait has to stay its
        // first field.
        return KeyValueStore::Open(m_path, KeyValueStore::Options{busyMillis});
    }

    TestSupport::TempDir m_dir;
    // Built from m_dir, so it has to be declared after it.
    std::string m_path = m_dir.File("prefs.sqlite");
};

TEST_F(KeyValueStoreTest, TypedValuesReadBackAndWrongTypesAnswerTheDefault) {
    auto store = Open();
    store->SetInt("coins", std::numeric_limits<int32_t>::min());
    store->SetFloat("volume", 0.1f);
    // The explicit length carries the string past its embedded NUL, where a plain C string would
    // end.
    store->SetString("name", std::string("héist\0tail", 10));

    EXPECT_EQ(store->GetInt("coins"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store->GetFloat("volume"), 0.1f);
    EXPECT_EQ(store->GetString("name"), std::string("héist\0tail", 10));

    // Reads do not convert between types: a float asked for as an int counts as absent and gives
    // the caller's default.
    EXPECT_EQ(store->GetInt("volume", 7), 7);
    EXPECT_EQ(store->GetFloat("name", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("coins", "fallback"), "fallback");
    EXPECT_EQ(store->GetInt("missing", -3), -3);
    EXPECT_TRUE(store->HasKey("volume"));
    EXPECT_FALSE(store->HasKey("missing"));

    // Setting a key again with another type replaces the value and its type.
    store->SetString("coins", "many");
    EXPECT_EQ(store->GetInt("coins", 9), 9);
    EXPECT_EQ(store->GetString("coins"), "many");
}

TEST_F(KeyValueStoreTest, FlushedValuesSurviveARestartAndUnflushedOnesDoNot) {
    {
        auto store = Open();
        store->SetInt("int", std::numeric_limits<int32_t>::max());
        store->SetFloat("float", -1.0e-30f);
        // SQLite stores a bound NaN as NULL, so this value needs care from the store to come back
        // as a float. It is checked with isnan below because NaN compares unequal to itself.
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("inf", std::numeric_limits<float>::infinity());
        store->SetString("text", "kept");
        store->SetString("gone", "soon");
        EXPECT_TRUE(store->HasPendingChanges());
        ASSERT_TRUE(store->Flush());
        EXPECT_FALSE(store->HasPendingChanges());
        // These two changes come after the flush and are dropped with the store, so the reopened
        // one must still show "soon" and "kept".
        store->DeleteKey("gone");
        store->SetString("text", "not flushed");
        EXPECT_FALSE(store->HasKey("gone"));
    }  // closed without a flush, as at a crash
    auto store = Open();
    EXPECT_EQ(store->GetInt("int"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store->GetFloat("float"), -1.0e-30f);
    EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
    EXPECT_EQ(store->GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->GetString("text"), "kept");
    EXPECT_EQ(store->GetString("gone"), "soon");
}

TEST_F(KeyValueStoreTest, DeleteOneAndDeleteAllAreAppliedByTheFlush) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        ASSERT_TRUE(store->Flush());
        // Flushed separately, so this delete has to remove a row already in the file and not just
        // cancel a pending write.
        store->DeleteKey("a");
        ASSERT_TRUE(store->Flush());
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("b"), 2);
        // Hides the stored rows from reads at once, though they leave the file at the next flush.
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("b"));
        store->SetInt("after", 4);  // a write after the delete-all survives it
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("after"), 4);
}

TEST_F(KeyValueStoreTest, KeysAndTextsAreDataNotSql) {
    const std::string hostile = "x'); DROP TABLE entries; --";
    {
        auto store = Open();
        store->SetString(hostile, hostile);
        store->SetString("plain", "'\"%_?");
        ASSERT_TRUE(store->Flush());
        // "x" is what the odd key would shrink to if its quote ended an SQL literal. Deleting it
        // must leave the full key in place.
        store->DeleteKey("x");
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    EXPECT_EQ(store->GetString(hostile), hostile);
    EXPECT_EQ(store->GetString("plain"), "'\"%_?");
}

TEST_F(KeyValueStoreTest, FlushBlockedByAnotherWriterFailsAndKeepsTheLastGoodState) {
    // A 50 ms wait lets the blocked flush below give up quickly; the default here is 2000 ms.
    auto store = Open(50);
    store->SetInt("level", 1);
    store->SetString("name", "first");
    ASSERT_TRUE(store->Flush());

    store->SetInt("level", 2);
    store->DeleteKey("name");
    store->SetString("extra", "new");
    {
        RawConnection other(m_path);
        // Holds the write lock, so the flush waits out its busy time and then answers false.
        ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
        EXPECT_FALSE(store->Flush());
        ASSERT_TRUE(other.Exec("ROLLBACK"));
    }
    // Pending changes stay visible and pending.
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetInt("level"), 2);
    {
        // A second store on the same path sees the committed rows and none of the first one's
        // pending changes.
        auto reopened = Open();
        EXPECT_EQ(reopened->GetInt("level"), 1);
        EXPECT_EQ(reopened->GetString("name"), "first");
        EXPECT_FALSE(reopened->HasKey("extra"));
    }
    // Once the lock is gone the same changes go through.
    ASSERT_TRUE(store->Flush());
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("level"), 2);
    EXPECT_FALSE(reopened->HasKey("name"));
    EXPECT_EQ(reopened->GetString("extra"), "new");
}

TEST_F(KeyValueStoreTest, AFlushFailingHalfwayWritesNothing) {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetInt("z", 1);
    ASSERT_TRUE(store->Flush());
    {
        RawConnection other(m_path);
        // The trigger is part of the file's schema, so it also fires for the store's own
        // connection. RAISE(ABORT) undoes just the failing insert and leaves the transaction open,
        // so the rows written before it go away only if the flush rolls back.
        ASSERT_TRUE(other.Exec("CREATE TRIGGER refuse_poison BEFORE INSERT ON entries "
                               "WHEN NEW.key = 'poison' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // "a" sorts before "poison" and "z" after it: the first is written before the failure.
    store->DeleteAll();
    // By the time "poison" is refused, the delete-all and a = 2 have run inside the transaction.
    // The reopened store must still read a = 1 and z = 1.
    store->SetInt("a", 2);
    store->SetInt("poison", 0);
    EXPECT_FALSE(store->Flush());
    {
        auto reopened = Open();
        EXPECT_EQ(reopened->GetInt("a"), 1);
        EXPECT_EQ(reopened->GetInt("z"), 1);
        EXPECT_FALSE(reopened->HasKey("poison"));
    }
    // Turns the pending insert into a delete, which the trigger does not watch. The delete-all and
    // a = 2 are still pending and go through with it.
    store->DeleteKey("poison");
    ASSERT_TRUE(store->Flush());
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("a"), 2);
    EXPECT_FALSE(reopened->HasKey("z"));
}

TEST_F(KeyValueStoreTest, AFileThatIsNoDatabaseIsRefused) {
    // 4096 times 'J' lacks the header string a SQLite file begins with. Open throws on it, whereas
    // the default store recovers, as the last test shows.
    ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(m_path, std::string(4096, 'J')));
    EXPECT_THROW(KeyValueStore::Open(m_path), std::runtime_error);
}

TEST_F(KeyValueStoreTest, DefaultStoreLivesInThePersistentDirectory) {
    Platform::DataRoot::SetRoot(m_dir.File("root"));
    KeyValueStore::Default().SetInt("boots", 3);
    ASSERT_TRUE(KeyValueStore::Default().Flush());
    std::string file = Platform::DataRoot::PersistentDataPath() + "/prefs.sqlite";
    EXPECT_TRUE(Platform::FileSystem::Exists(file));

    // Drops the instance, so the 3 read next has to come from the file.
    KeyValueStore::ResetDefault();
    EXPECT_EQ(KeyValueStore::Default().GetInt("boots"), 3);

    // An installed store replaces it until reset.
    KeyValueStore::SetDefault(Open());
    // The installed store uses m_path, a different file from the default's, so "boots" is unknown
    // there.
    EXPECT_FALSE(KeyValueStore::Default().HasKey("boots"));
    KeyValueStore::ResetDefault();
    EXPECT_EQ(KeyValueStore::Default().GetInt("boots"), 3);
}

TEST_F(KeyValueStoreTest, DamagedDefaultStoreIsKeptAsideAndReplaced) {
    Platform::DataRoot::SetRoot(m_dir.File("root"));
    std::string persistent = Platform::DataRoot::PersistentDataPath();
    ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(persistent + "/prefs.sqlite", std::string(4096, 'J')));

    KeyValueStore::Default().SetInt("fresh", 1);
    EXPECT_TRUE(KeyValueStore::Default().Flush());
    bool keptAside = false;
    for (const auto& name : Platform::FileSystem::ListFiles(persistent)) {
        // rfind with position 0 matches at the start of the name only, which makes it a prefix
        // test.
        if (name.rfind("prefs.sqlite.damaged-", 0) == 0) {
            keptAside = true;
            // The file set aside must hold the old bytes unchanged, so nothing may be written to
            // it before it is moved.
            EXPECT_EQ(Platform::FileSystem::ReadTextFile(persistent + "/" + name), std::string(4096, 'J'));
        }
    }
    EXPECT_TRUE(keptAside);
}

}  // namespace
