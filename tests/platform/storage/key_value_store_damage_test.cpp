// Damaged store files on real SQLite files: the check at open, the damaged
// file set aside with its readable rows carried over (a read-only one is not
// damaged), a damaged log that loses at most the flushes since the last
// checkpoint, and owner-only files.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/key_value_store_salvage.h"
#include "tests/support/sqlite_fault_injector.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::KeyValueStore;
using Platform::KeyValueStoreSalvage;
using Fault = TestSupport::SqliteFaultInjector::Fault;
namespace FileSystem = Platform::FileSystem;

// Turns page numbers into file offsets below, so it has to equal the page size of the files the
// store creates.
constexpr std::size_t PAGE_SIZE = 4096;

// Texts of a few KB (some longer than a page, so they overflow), like save
// buckets, and a few plain numbers.
std::map<std::string, KeyValueStoreSalvage::Value> SampleRows() {
    std::map<std::string, KeyValueStoreSalvage::Value> rows;
    // The lengths cycle through 300, 600, 900, 1200 and 1500 characters, 14,400 in all, so the
    // table cannot fit on a single page.
    for (int i = 0; i < 17; ++i) {
        std::string text;
        // Each text starts at its own letter and steps by 7: for i = 3 it begins "DK". A value
        // that ends up under the wrong key is therefore noticed.
        for (int k = 0; k < 300 * (i % 5 + 1); ++k) text += static_cast<char>('A' + (k * 7 + i) % 26);
        rows.emplace("BUCKET_" + std::to_string(i), text);
    }
    // Starts at -7 and then goes 993, 1993 and so on, so a negative number is covered too.
    for (int i = 0; i < 40; ++i) rows.emplace("plain_" + std::to_string(i), int32_t{i * 1000 - 7});
    // 0.25 has an exact binary form, so it can be compared with == after a round trip.
    rows.emplace("volume", 0.25f);
    // An empty text is a row of its own and must not be taken for a missing key. It brings the
    // sample to 17 + 40 + 2 = 59 rows.
    rows.emplace("empty", std::string());
    return rows;
}

// Chooses the setter by the type held in the variant, so each row keeps its type in the store. It
// does not flush; the caller decides when the rows go to disk.
void Put(KeyValueStore& store, const std::map<std::string, KeyValueStoreSalvage::Value>& rows) {
    for (const auto& [key, value] : rows) {
        if (const auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
        else store.SetString(key, std::get<std::string>(value));
    }
}

// Rows of `expected` that `store` holds with the same value; fails on a wrong value.
std::size_t MatchingRows(const KeyValueStore& store, const std::map<std::string, KeyValueStoreSalvage::Value>& expected) {
    std::size_t matching = 0;
    for (const auto& [key, value] : expected) {
        // A missing row is not a failure here, just not counted; callers compare the count with
        // what they can expect to survive.
        if (!store.HasKey(key)) continue;
        ++matching;
        if (const auto* i = std::get_if<int32_t>(&value)) EXPECT_EQ(store.GetInt(key, -1), *i) << key;
        else if (const auto* f = std::get_if<float>(&value)) EXPECT_EQ(store.GetFloat(key, -1), *f) << key;
        else EXPECT_EQ(store.GetString(key, "<none>"), std::get<std::string>(value)) << key;
    }
    return matching;
}

// A file that cannot be read gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) { return FileSystem::ReadTextFile(path).value_or(""); }

// Rewrites the file in place instead of using WriteFileAtomic. The file keeps its mode, and a
// store that has it open sees the new bytes; a replaced file would leave that store on the old
// ones.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// When stat fails the result is 07777, which neither equals 0600 nor has its group and other bits
// clear, so a missing file fails the checks instead of passing them.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 07777;
    return info.st_mode & 0777;
}

// Looks the page up through a connection of its own. SQLite numbers pages from 1, so 0 can stand
// for a name that was not found, and callers assert a larger number before they compute an offset.
int RootPageOf(const std::string& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    int page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    // Comes before the close, because sqlite3_close refuses a connection that still has an open
    // statement.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return page;
}

class KeyValueStoreDamageTest : public ::testing::Test {
protected:
    // A flushed store holding the sample rows, closed.
    void WriteSample() {
        // The store is closed when this returns, so the tests can alter the file's bytes with no
        // connection open on it.
        auto store = KeyValueStore::Open(m_path);
        Put(*store, m_rows);
        ASSERT_TRUE(store->Flush());
    }

    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> aside;
        for (const auto& name : FileSystem::ListFiles(m_dir.Path())) {
            // rfind with position 0 is a prefix test. A log set aside together with its file is
            // skipped, so one recovery counts as one entry.
            if (name.rfind("prefs.sqlite.damaged-", 0) == 0 && name.find("-wal") == std::string::npos)
                aside.push_back(name);
        }
        return aside;
    }

    // Recovers the damaged file and checks the outcome: the damaged bytes kept
    // aside, at least `atLeast` rows carried over with their values, and a new
    // file that saves and opens cleanly.
    void ExpectRecovered(const std::string& damaged, std::size_t atLeast) {
        // A plain Open only reports the damage and has to leave the file where it is, because
        // OpenOrRecover works on the same file right after.
        EXPECT_THROW(KeyValueStore::Open(m_path), KeyValueStore::DamagedError);
        {
            auto store = KeyValueStore::OpenOrRecover(m_path);
            EXPECT_GE(MatchingRows(*store, m_rows), atLeast);
            store->SetString("after", "saved");
            EXPECT_TRUE(store->Flush());
        }
        auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // Compared byte for byte: recovery must neither repair nor otherwise touch the copy it
        // keeps.
        EXPECT_EQ(ReadAll(m_dir.File(aside[0])), damaged);
        // Plain Open this time, so the new file has to pass the very check that the damaged one
        // failed.
        auto reopened = KeyValueStore::Open(m_path);
        EXPECT_GE(MatchingRows(*reopened, m_rows), atLeast);
        EXPECT_EQ(reopened->GetString("after"), "saved");
    }

    TestSupport::TempDir m_dir{"kv-damage-test"};
    // Initialised from m_dir, so it has to stay declared after it.
    std::string m_path = m_dir.File("prefs.sqlite");
    std::map<std::string, KeyValueStoreSalvage::Value> m_rows = SampleRows();
};

// The offsets point into the 100-byte header at the start of an SQLite file. The rows lie outside
// it, so a scan of the pages can still find all 59 of them.
TEST_F(KeyValueStoreDamageTest, OneDamagedHeaderByteLosesNoRow) {
    struct Case {
        const char* field;
        std::size_t offset;
    } cases[] = {
        {"magic text", 0},       {"page size", 16},         {"read version", 19},
        {"reserved bytes", 20},  {"payload fraction", 21},  {"page count", 28},
        {"freelist trunk", 32},  {"freelist count", 36},    {"largest root page", 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Starts each case in an empty directory; a file set aside by the case before would break
        // the count of one in ExpectRecovered.
        FileSystem::RemoveAll(m_dir.Path());
        FileSystem::CreateDirectories(m_dir.Path());
        WriteSample();
        std::string bytes = ReadAll(m_path);
        // XOR with a non-zero value is sure to change the byte. For the page size, 4096 is stored
        // as 10 00 in hex; the first byte becomes 4A, which reads as 18944, not a power of two.
        bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x5A);
        WriteAll(m_path, bytes);
        ExpectRecovered(bytes, m_rows.size());
    }
}

// None of the three pages costs a row: they hold the schema, copies of the keys, or, in the root
// of a table too large for one page, links to the pages with the rows.
TEST_F(KeyValueStoreDamageTest, ADamagedPageLosesAtMostTheRowsOnIt) {
    struct Case {
        const char* page;
        int number;           // 0: the table's root page
        std::size_t maxLost;  // rows that may be lost
    } cases[] = {
        {"schema page", 1, 0},
        {"key index", -1, 0},
        {"table root", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        FileSystem::RemoveAll(m_dir.Path());
        FileSystem::CreateDirectories(m_dir.Path());
        WriteSample();
        int page = c.number;
        if (page == 0) page = RootPageOf(m_path, "entries");
        // -1 stands for the index that SQLite creates by itself for a key constraint, under this
        // fixed name. Its page number is looked up because it depends on the order in which pages
        // were handed out.
        if (page < 0) page = RootPageOf(m_path, "sqlite_autoindex_entries_1");
        ASSERT_GT(page, 0);
        std::string bytes = ReadAll(m_path);
        // Page 1 begins with the 100-byte file header, so its b-tree header comes after that; page
        // 3, say, starts at 2 * 4096 = 8192. Twelve bytes cover the larger form of a b-tree
        // header, that of an interior page.
        const std::size_t start = (page - 1) * PAGE_SIZE + (page == 1 ? 100 : 0);
        for (std::size_t k = start; k < start + 12; ++k) bytes[k] = static_cast<char>(~bytes[k]);
        WriteAll(m_path, bytes);
        ExpectRecovered(bytes, m_rows.size() - c.maxLost);
    }
}

TEST_F(KeyValueStoreDamageTest, AFileOfGarbageIsSetAsideAndAnEmptyStoreStarts) {
    const std::string garbage(3 * PAGE_SIZE, 'J');
    WriteAll(m_path, garbage);
    // No row can be expected from garbage, so 0 is the bound. What counts here is the rest: the
    // bytes kept aside and a new file that saves and opens.
    ExpectRecovered(garbage, 0);
}

TEST_F(KeyValueStoreDamageTest, ACheckpointPutsEveryFlushInTheMainFileSoADamagedLogLosesNothing) {
    auto store = KeyValueStore::Open(m_path);
    Put(*store, m_rows);
    ASSERT_TRUE(store->Flush());
    store->SetString("BUCKET_3", "second flush");
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(store->Checkpoint());

    // The log holds nothing the main file lacks: a copy of the main file
    // alone has every flushed value, and garbage in the log changes nothing.
    const std::string copy = m_dir.File("copy.sqlite");
    // Taken while the store is still open, so the copy shows what Checkpoint itself wrote and not
    // what closing might add.
    WriteAll(copy, ReadAll(m_path));
    // SQLite checks the header and checksums of a log before using it, so these bytes are ignored
    // and not applied.
    WriteAll(copy + "-wal", std::string(8192, '\x5A'));
    auto alone = KeyValueStore::Open(copy);
    auto expected = m_rows;
    expected["BUCKET_3"] = std::string("second flush");
    // The count must equal the full number of rows, including the value from the second flush.
    EXPECT_EQ(MatchingRows(*alone, expected), expected.size());
}

// Flushes after the last checkpoint live in the log only. Damage there loses
// the commits from the damaged one on, never an earlier one, and never one
// the main file holds; the store opens cleanly and keeps saving. SQLite's own
// read and the read of a file that cannot be written (a copy in memory with
// the log applied) agree.
TEST_F(KeyValueStoreDamageTest, ADamagedLogLosesAtMostTheFlushesSinceTheLastCheckpoint) {
    // The values as of the checkpoint, to which a bucket falls back when its later flush is lost.
    const std::string before3 = std::get<std::string>(m_rows["BUCKET_3"]);
    const std::string before4 = std::get<std::string>(m_rows["BUCKET_4"]);
    std::string mainFile, log;
    {
        auto store = KeyValueStore::Open(m_path);
        Put(*store, m_rows);
        ASSERT_TRUE(store->Flush());
        ASSERT_TRUE(store->Checkpoint());
        store->SetString("BUCKET_3", "after the checkpoint");
        ASSERT_TRUE(store->Flush());
        store->SetString("BUCKET_4", "last flush");
        ASSERT_TRUE(store->Flush());
        // The files as a kill would leave them.
        mainFile = ReadAll(m_path);
        // Both files are read before the store closes, since closing the last connection normally
        // copies the log into the main file and deletes it.
        log = ReadAll(m_path + "-wal");
    }
    // Each of the two flushes adds at least one page to the log, so a smaller log would mean that
    // the cases below do not test what they claim.
    ASSERT_GT(log.size(), 2 * PAGE_SIZE);
    std::string damagedTail = log;
    // The last 64 bytes belong to the last flush. Its checksum no longer fits, so reading stops at
    // the commit before: BUCKET_3 keeps its new value and BUCKET_4 falls back.
    for (std::size_t k = damagedTail.size() - 64; k < damagedTail.size(); ++k) damagedTail[k] = static_cast<char>(~damagedTail[k]);

    struct Case {
        const char* log;
        std::string bytes;
        std::string bucket3, bucket4;
    } cases[] = {
        {"intact", log, "after the checkpoint", "last flush"},
        {"last commit damaged", damagedTail, "after the checkpoint", before4},
        {"garbage", std::string(log.size(), 'Z'), before3, before4},
        {"none", "", before3, before4},
    };
    TestSupport::SqliteFaultInjector faults;
    for (const auto& c : cases) {
        for (const Fault fault : {Fault::None, Fault::ReadOnlyMedia}) {
            SCOPED_TRACE(std::string(c.log) + (fault == Fault::None ? ", writable" : ", read-only media"));
            FileSystem::RemoveAll(m_dir.Path());
            FileSystem::CreateDirectories(m_dir.Path());
            WriteAll(m_path, mainFile);
            // An empty string means no log file at all, not an empty one.
            if (!c.bytes.empty()) WriteAll(m_path + "-wal", c.bytes);
            auto expected = m_rows;
            expected["BUCKET_3"] = c.bucket3;
            expected["BUCKET_4"] = c.bucket4;

            faults.Set(fault);
            // Messages printed while opening are caught and dropped, as the test judges the rows
            // alone.
            testing::internal::CaptureStderr();
            auto store = KeyValueStore::OpenOrRecover(m_path);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(MatchingRows(*store, expected), expected.size());
            // The store was opened under the fault and stays open while it is lifted, so the
            // following flush also shows that such a store can save again.
            faults.Set(Fault::None);
            store->SetString("after", "saved");
            EXPECT_TRUE(store->Flush());
            store.reset();
            // Neither a damaged log nor read-only media counts as damage to the main file, so
            // nothing may be set aside.
            EXPECT_TRUE(AsideFiles().empty());
            auto reopened = KeyValueStore::Open(m_path);
            expected["after"] = std::string("saved");
            EXPECT_EQ(MatchingRows(*reopened, expected), expected.size());
        }
    }
}

// Past the log bound a flush copies the log into the main file first: a
// damaged log then loses only the flushes since, whichever flush it was.
TEST_F(KeyValueStoreDamageTest, PastTheLogBoundADamagedLogLosesOnlyTheFlushesSinceTheLastCheckpoint) {
    // The text names its round, so it can be compared with the number stored in the same flush.
    const auto bucket = [](int round) { return "round " + std::to_string(round) + std::string(2000, 'a' + round % 26); };
    KeyValueStore::Options options;
    // 16,384 bytes are fewer than four log frames of 4096 + 24 bytes, so the bound is passed
    // several times within the rounds below.
    options.checkpointLogBytes = 16 * 1024;  // a few saves
    TestSupport::SqliteFaultInjector faults;
    // Five run lengths in a row, so that the run ends at different distances from the last
    // checkpoint.
    for (const int last : {9, 10, 11, 12, 13}) {
        std::string mainFile, log;
        {
            FileSystem::RemoveAll(m_dir.Path());
            FileSystem::CreateDirectories(m_dir.Path());
            auto store = KeyValueStore::Open(m_path, options);
            for (int round = 1; round <= last; ++round) {
                store->SetInt("round", round);
                store->SetString("BUCKET", bucket(round));
                ASSERT_TRUE(store->Flush());
            }
            mainFile = ReadAll(m_path);
            log = ReadAll(m_path + "-wal");
        }
        std::string firstFrameDamaged = log;
        // A log starts with a 32-byte header and each frame with 24 more, so byte 56 is the first
        // of the first frame's page. SQLite's checksums build on one another, so a bad first frame
        // makes the whole log unusable.
        for (std::size_t k = 32 + 24; k < 32 + 24 + 64 && k < log.size(); ++k)
            firstFrameDamaged[k] = static_cast<char>(~firstFrameDamaged[k]);
        struct Case {
            const char* log;
            std::string bytes;
            bool lost;
        } cases[] = {
            {"intact", log, false},
            {"first frame damaged", firstFrameDamaged, true},
            {"garbage", std::string(log.size(), '\x5A'), true},
        };
        for (const auto& c : cases) {
            for (const Fault fault : {Fault::None, Fault::ReadOnlyMedia}) {
                SCOPED_TRACE(std::to_string(last) + " flushes, log " + c.log +
                             (fault == Fault::None ? ", writable" : ", read-only media"));
                WriteAll(m_path, mainFile);
                WriteAll(m_path + "-wal", c.bytes);
                // The index file left by the previous case describes another log. Remove also
                // succeeds when there is none.
                FileSystem::Remove(m_path + "-shm");
                faults.Set(fault);
                testing::internal::CaptureStderr();
                auto store = KeyValueStore::OpenOrRecover(m_path);
                testing::internal::GetCapturedStderr();
                faults.Set(Fault::None);
                const int round = store->GetInt("round");
                // Number and text were saved together, so they must come from the same round even
                // when the latest ones are lost.
                EXPECT_EQ(store->GetString("BUCKET"), bucket(round)) << "one flush, one transaction";
                if (c.lost) {
                    // The log held the last flush at least, and a few at most.
                    EXPECT_LT(round, last);
                    // After 13 flushes the round has to lie between 7 and 12. Without the copy
                    // into the main file during the run, a lost log would take every round with
                    // it.
                    EXPECT_GE(round, last - 6);
                } else {
                    EXPECT_EQ(round, last);
                }
                store->SetInt("round", 100);
                // The store has to go on saving on top of whatever state it fell back to, and the
                // reopen below reads the new number.
                EXPECT_TRUE(store->Flush());
                store.reset();
                EXPECT_TRUE(AsideFiles().empty());
                EXPECT_EQ(KeyValueStore::Open(m_path)->GetInt("round"), 100);
            }
        }
    }
}

TEST_F(KeyValueStoreDamageTest, AReadOnlyFileIsNoDamageAndIsWrittenOnceItCanBe) {
    // The superuser may write to a file of mode 0400, so the store would not be read-only and the
    // test would prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind the superuser";
    WriteSample();
    ASSERT_EQ(::chmod(m_path.c_str(), 0400), 0);
    auto store = KeyValueStore::Open(m_path);
    EXPECT_EQ(store->GetAccess(), KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(MatchingRows(*store, m_rows), m_rows.size());
    store->SetString("after", "saved");
    // The failed flush must keep the change pending: the same store, without being reopened or
    // given the value again, writes it once the mode allows.
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(AsideFiles().empty());
    ASSERT_EQ(::chmod(m_path.c_str(), 0600), 0);
    EXPECT_TRUE(store->Flush());
    store.reset();
    auto reopened = KeyValueStore::Open(m_path);
    EXPECT_EQ(MatchingRows(*reopened, m_rows), m_rows.size());
    EXPECT_EQ(reopened->GetString("after"), "saved");
}

// The damage comes after the check at open, so it is the flush that has to notice it, set the file
// aside and still succeed in the new one.
TEST_F(KeyValueStoreDamageTest, AFlushIntoAFileDamagedSinceItOpenedMovesToANewFile) {
    auto store = KeyValueStore::Open(m_path);
    Put(*store, m_rows);
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(store->Checkpoint());  // the index into the main file, where the damage goes

    // Damage the key index behind the store's back; a schema change by another
    // connection makes the store read its pages from the file again.
    const int index = RootPageOf(m_path, "sqlite_autoindex_entries_1");
    ASSERT_GT(index, 1);
    std::string bytes = ReadAll(m_path);
    for (std::size_t k = 0; k < 12; ++k) {
        // No allowance for the file header is needed, as the assertion above rules out page 1.
        char& b = bytes[(index - 1) * PAGE_SIZE + k];
        b = static_cast<char>(~b);
    }
    WriteAll(m_path, bytes);
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE unrelated (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }

    store->SetString("BUCKET_1", "changed");
    // A changed row and a new key: both have to reach the new file along with the rows saved
    // before.
    store->SetInt("added", 5);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(AsideFiles().size(), 1u);
    store.reset();

    auto reopened = KeyValueStore::Open(m_path);
    auto expected = m_rows;
    expected["BUCKET_1"] = std::string("changed");
    expected["added"] = int32_t{5};
    EXPECT_EQ(MatchingRows(*reopened, expected), expected.size());
}

TEST_F(KeyValueStoreDamageTest, APageScanFindsTheLatestValuesOnly) {
    {
        auto store = KeyValueStore::Open(m_path);
        Put(*store, m_rows);
        // Longer than a page, so the text spills onto further pages. Deleting the key frees them,
        // and the scan must not bring it back from there.
        store->SetString("gone", std::string(5000, 'g'));
        ASSERT_TRUE(store->Flush());
        // Rewriting the same keys can leave old copies in unused parts of pages. Just the values
        // of the last round, 4, may come out of the scan.
        for (int round = 0; round < 5; ++round) {
            store->SetString("BUCKET_2", "round " + std::to_string(round));
            store->SetInt("plain_1", round);
            store->DeleteKey("gone");
            ASSERT_TRUE(store->Flush());
        }
    }
    const std::string bytes = ReadAll(m_path);
    // The scan gets the bytes of the main file alone, so the store is closed first, in the block
    // above.
    auto rows = KeyValueStoreSalvage::ScanPages(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    auto expected = m_rows;
    expected["BUCKET_2"] = std::string("round 4");
    expected["plain_1"] = int32_t{4};
    // Equal counts rule out additional keys, which the loop over the expected ones would not
    // notice.
    EXPECT_EQ(rows.size(), expected.size());
    for (const auto& [key, value] : expected) {
        auto it = rows.find(key);
        ASSERT_NE(it, rows.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
    EXPECT_EQ(rows.count("gone"), 0u);
}

TEST_F(KeyValueStoreDamageTest, TheStoreFilesAreOwnerOnly) {
    WriteSample();
    // 077 picks out the bits of group and others; whatever the owner may do is left open here.
    EXPECT_EQ(ModeOf(m_path) & 077, 0u);

    // Files made by an older version with group and other access are tightened.
    ASSERT_EQ(::chmod(m_path.c_str(), 0644), 0);
    WriteAll(m_path + "-wal", "");
    ASSERT_EQ(::chmod((m_path + "-wal").c_str(), 0666), 0);
    auto store = KeyValueStore::Open(m_path);
    EXPECT_EQ(ModeOf(m_path), 0600u);
    // A write, so that the side files are in use when their modes are read.
    store->SetInt("x", 1);
    ASSERT_TRUE(store->Flush());
    for (const char* suffix : {"", "-wal", "-shm"}) {
        // Whether the log and its index exist depends on the state of the store, so only those
        // present are checked.
        if (FileSystem::Exists(m_path + suffix)) {
            EXPECT_EQ(ModeOf(m_path + suffix) & 077, 0u) << suffix;
        }
    }
}

}  // namespace
