// What a flush costs in syncs, counted under SQLite on real files (the fault
// layer wraps SQLite's own and counts its syncs): one per flush while the log
// is under its bound, a checkpoint past the bound, none for a checkpoint with
// nothing new. And a kill at any point loses no flush that answered true.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/sqlite_fault_injector.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::KeyValueStore;
namespace FileSystem = Platform::FileSystem;

// A save bucket's stored text: about 2.6 KB that change with `round`.
std::string Bucket(int round) {
    std::string text = "round " + std::to_string(round) + ":";
    for (int k = 0; text.size() < 2600; ++k) text += static_cast<char>('a' + (k * 7 + round) % 26);
    return text;
}

std::size_t LogSize(const std::string& path) {
    const auto log = FileSystem::ReadFile(path + "-wal");
    return log ? log->size() : 0;
}

class KeyValueStoreSyncTest : public ::testing::Test {
protected:
    // Syncs counted while `step` runs.
    template <class Step>
    int SyncsOf(Step&& step) {
        const int before = m_counter.Syncs();
        step();
        return m_counter.Syncs() - before;
    }

    // One save: a bucket and a counter, flushed.
    static bool Save(KeyValueStore& store, int round) {
        store.SetString("BUCKET", Bucket(round));
        store.SetInt("round", round);
        return store.Flush();
    }

    TestSupport::TempDir m_dir{"kv-sync-test"};
    std::string m_path = m_dir.File("prefs.sqlite");
    TestSupport::SqliteFaultInjector m_counter;
};

TEST_F(KeyValueStoreSyncTest, AFlushIsOneSyncAndACheckpointOnlyWhenThereIsSomethingToMove) {
    std::unique_ptr<KeyValueStore> store;
    // A new file: synced once, and its log with the first commit.
    EXPECT_LE(SyncsOf([&] { store = KeyValueStore::Open(m_path); }), 1);
    EXPECT_LE(SyncsOf([&] { ASSERT_TRUE(Save(*store, 0)); }), 1);
    for (int round = 1; round < 5; ++round) EXPECT_EQ(SyncsOf([&] { ASSERT_TRUE(Save(*store, round)); }), 1) << round;
    EXPECT_EQ(SyncsOf([&] { EXPECT_TRUE(store->Flush()); }), 0) << "nothing pending";

    // The log into the main file (its sync and the file's), then truncated.
    EXPECT_LE(SyncsOf([&] { EXPECT_TRUE(store->Checkpoint()); }), 2);
    EXPECT_EQ(LogSize(m_path), 0u);
    EXPECT_EQ(SyncsOf([&] { EXPECT_TRUE(store->Checkpoint()); }), 0) << "nothing new in the log";
    // The next commit starts the log again: its header is synced too.
    EXPECT_LE(SyncsOf([&] { ASSERT_TRUE(Save(*store, 5)); }), 2);
    EXPECT_LE(SyncsOf([&] { store.reset(); }), 2);

    // Opening an existing file writes nothing, nor does a checkpoint (a pause)
    // before anything was flushed.
    EXPECT_EQ(SyncsOf([&] { store = KeyValueStore::Open(m_path); }), 0);
    EXPECT_EQ(store->GetString("BUCKET"), Bucket(5));
    EXPECT_EQ(SyncsOf([&] { EXPECT_TRUE(store->Checkpoint()); }), 0);
}

TEST_F(KeyValueStoreSyncTest, PastTheBoundAFlushCheckpointsSoTheLogStaysSmallAndFlushesCostUnderTwoSyncs) {
    KeyValueStore::Options options;
    options.checkpointLogBytes = 64 * 1024;
    auto store = KeyValueStore::Open(m_path, options);
    constexpr int ROUNDS = 300;
    std::size_t largestLog = 0;
    const int syncs = SyncsOf([&] {
        for (int round = 0; round < ROUNDS; ++round) {
            ASSERT_TRUE(Save(*store, round));
            largestLog = std::max(largestLog, LogSize(m_path));
        }
    });
    // One save writes a few pages: the log ends a flush at most one save over the bound.
    EXPECT_LE(largestLog, options.checkpointLogBytes + 32 * 1024);
    EXPECT_LE(syncs, 2 * ROUNDS);
    EXPECT_GE(syncs, ROUNDS + 1) << "no checkpoint ran";
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(m_path)->GetString("BUCKET"), Bucket(ROUNDS - 1));
}

// Runs saves in a child process that reports each flush that answered true
// (and checkpoints now and then, with a small log bound), kills it once it
// reported `reported` of them, and answers the last round reported.
int KillAfter(const std::string& path, int reported) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(fds[0]);
        KeyValueStore::Options options;
        options.checkpointLogBytes = 16 * 1024;
        auto store = KeyValueStore::Open(path, options);
        for (int round = 1;; ++round) {
            store->SetString("BUCKET", Bucket(round));
            store->SetInt("round", round);
            if (!store->Flush()) ::_exit(1);
            if (::write(fds[1], &round, sizeof round) != sizeof round) ::_exit(1);
            if (round % 7 == 0) store->Checkpoint();
        }
    }
    ::close(fds[1]);
    int last = 0, round = 0;
    for (int n = 0; n < reported && ::read(fds[0], &round, sizeof round) == sizeof round; ++n) last = round;
    ::kill(child, SIGKILL);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? last : -1;
}

TEST_F(KeyValueStoreSyncTest, AKillAtAnyPointLosesNoFlushThatAnsweredTrue) {
    for (const int reported : {1, 2, 6, 7, 15, 40, 90}) {
        SCOPED_TRACE(reported);
        FileSystem::RemoveAll(m_dir.Path());
        FileSystem::CreateDirectories(m_dir.Path());
        const int last = KillAfter(m_path, reported);
        ASSERT_GT(last, 0) << "the child did not run until killed";
        std::unique_ptr<KeyValueStore> store;
        ASSERT_NO_THROW(store = KeyValueStore::Open(m_path));
        const int round = store->GetInt("round", 0);
        // The kill may land after a later flush than the last one reported.
        EXPECT_GE(round, last);
        EXPECT_EQ(store->GetString("BUCKET"), Bucket(round)) << "one flush, one transaction";
        EXPECT_TRUE(Save(*store, round + 1));
        store.reset();
        EXPECT_EQ(KeyValueStore::Open(m_path)->GetInt("round"), round + 1);
    }
}

}  // namespace
