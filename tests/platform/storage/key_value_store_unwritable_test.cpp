// Store files that cannot be written, on real SQLite files: a full disk,
// read-only media (emulated under SQLite, and a real read-only mount where the
// test may make one) and passing faults during the open. The store opens with
// the rows it can read, keeps changes pending, sets nothing aside, and the
// first flush that can write saves them.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/file_system.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/sqlite_fault_injector.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::KeyValueStore;
using Fault = TestSupport::SqliteFaultInjector::Fault;
using Access = KeyValueStore::Access;
namespace FileSystem = Platform::FileSystem;

// A missing file reads as "", the same as an empty one. The first-start cases depend on this when
// they compare the file before and after.
std::string ReadAll(const std::string& path) { return FileSystem::ReadTextFile(path).value_or(""); }

// Overwrites the file in place, so the damaged bytes are exactly what the next open finds.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The search resumes one character after each match, so overlapping matches count too.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class KeyValueStoreUnwritableTest : public ::testing::Test {
protected:
    // Clears a fault that a failed ASSERT left set, before the fixture's members are destroyed.
    void TearDown() override { m_faults.Set(Fault::None); }

    // A flushed store of a few texts and numbers, closed.
    void WriteSample() {
        auto store = KeyValueStore::Open(m_path);
        // Length and letter both depend on i, so a lost, cut or swapped text shows up. BUCKET_3,
        // for example, is 703 times 'd'.
        for (int i = 0; i < 20; ++i) store->SetString("BUCKET_" + std::to_string(i), std::string(700 + i, 'a' + i % 26));
        store->SetInt("boots", 7);
        store->SetFloat("volume", 0.5f);
        ASSERT_TRUE(store->Flush());
    }

    // Empty when `store` holds the sample, else what differs.
    static std::string SampleDifferences(const KeyValueStore& store) {
        std::string out;
        for (int i = 0; i < 20; ++i) {
            const std::string key = "BUCKET_" + std::to_string(i);
            if (store.GetString(key, "<none>") != std::string(700 + i, 'a' + i % 26)) out += key + " ";
        }
        if (store.GetInt("boots", -1) != 7) out += "boots ";
        if (store.GetFloat("volume", -1) != 0.5f) out += "volume ";
        return out;
    }

    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> aside;
        for (const auto& name : FileSystem::ListFiles(m_dir.Path()))
            if (name.find(".damaged-") != std::string::npos) aside.push_back(name);
        return aside;
    }

    TestSupport::TempDir m_dir{"kv-unwritable-test"};
    std::string m_path = m_dir.File("prefs.sqlite");
    TestSupport::SqliteFaultInjector m_faults;
};

TEST_F(KeyValueStoreUnwritableTest, AFileThatCannotBeWrittenOpensReadOnlyAndTheFirstFlushThatCanSavesTheChanges) {
    struct Case {
        const char* name;
        Fault fault;
        bool existing;
    } cases[] = {
        {"full disk", Fault::DiskFull, true},
        {"read-only media", Fault::ReadOnlyMedia, true},
        {"full disk, first start", Fault::DiskFull, false},
        {"read-only media, first start", Fault::ReadOnlyMedia, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // RemoveAll takes the directory itself along, so it is made again. Each case starts
        // without the database, log or set-aside files of the one before.
        FileSystem::RemoveAll(m_dir.Path());
        FileSystem::CreateDirectories(m_dir.Path());
        if (c.existing) WriteSample();
        const std::string before = ReadAll(m_path);

        // Set after the sample store has closed, so the sample is written in full and the open is
        // the first to meet the fault.
        m_faults.Set(c.fault);
        std::unique_ptr<KeyValueStore> store;
        // The capture spans the open and both failed flushes, so the count of one below shows that
        // neither flush repeats the message.
        testing::internal::CaptureStderr();
        ASSERT_NO_THROW(store = KeyValueStore::OpenOrRecover(m_path));
        EXPECT_GT(m_faults.Hits(), 0);
        EXPECT_EQ(store->GetAccess(), Access::ReadOnly);
        if (c.existing) {
            EXPECT_EQ(SampleDifferences(*store), "");
        }
        store->SetString("after", "kept");
        // One set and one delete stay pending, so the later flush has to carry both kinds of
        // change.
        store->DeleteKey("boots");
        EXPECT_FALSE(store->Flush());
        EXPECT_FALSE(store->Flush());
        // Said once, at the open.
        EXPECT_EQ(Occurrences(testing::internal::GetCapturedStderr(), "key-value store: "), 1u);
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->GetString("after"), "kept");
        // The failed flushes must leave the main file byte for byte as it was; on a first start
        // that means missing or empty.
        EXPECT_EQ(ReadAll(m_path), before);
        EXPECT_EQ(AsideFiles(), std::vector<std::string>{});

        m_faults.Set(Fault::None);
        // The same store object has to regain write access by itself: the test does not reopen it,
        // it just flushes again.
        EXPECT_TRUE(store->Flush());
        EXPECT_EQ(store->GetAccess(), Access::Writable);
        EXPECT_FALSE(store->HasPendingChanges());
        store.reset();
        auto reopened = KeyValueStore::Open(m_path);
        EXPECT_EQ(reopened->GetString("after"), "kept");
        EXPECT_FALSE(reopened->HasKey("boots"));
        if (c.existing) {
            EXPECT_EQ(reopened->GetString("BUCKET_3"), std::string(703, 'd'));
        }
        EXPECT_EQ(AsideFiles(), std::vector<std::string>{});
    }
}

TEST_F(KeyValueStoreUnwritableTest, APassingFaultDuringTheOpenSetsNothingAside) {
    struct Case {
        const char* name;
        Fault fault;
    } cases[] = {
        // SQLite answers a failed read-write open with a read-only connection.
        {"read-write open falls back to read-only", Fault::OpenFallsBack},
        {"an open fails", Fault::OpenFails},
        {"a read fails", Fault::ReadFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileSystem::RemoveAll(m_dir.Path());
        FileSystem::CreateDirectories(m_dir.Path());
        WriteSample();

        // The hit count runs on from case to case, so each case compares against its own starting
        // value.
        const int hitsBefore = m_faults.Hits();
        m_faults.Set(c.fault);
        std::unique_ptr<KeyValueStore> store;
        ASSERT_NO_THROW(store = KeyValueStore::OpenOrRecover(m_path));
        // Exactly one hit means the fault struck during the open and did not repeat. It is not
        // cleared before the flush below, which must succeed all the same.
        EXPECT_EQ(m_faults.Hits() - hitsBefore, 1);
        // Despite the failed step, the open has to deliver the complete sample, not a partial or
        // empty store.
        EXPECT_EQ(SampleDifferences(*store), "");
        store->SetString("after", "saved");
        EXPECT_TRUE(store->Flush());
        EXPECT_EQ(store->GetAccess(), Access::Writable);
        store.reset();

        EXPECT_EQ(AsideFiles(), std::vector<std::string>{});
        auto reopened = KeyValueStore::Open(m_path);
        EXPECT_EQ(SampleDifferences(*reopened), "");
        EXPECT_EQ(reopened->GetString("after"), "saved");
    }
}

TEST_F(KeyValueStoreUnwritableTest, ADiskThatFillsWhileOpenKeepsTheChangesPendingUntilItHasRoom) {
    WriteSample();
    auto store = KeyValueStore::Open(m_path);
    ASSERT_EQ(store->GetAccess(), Access::Writable);
    store->SetInt("boots", 8);
    m_faults.Set(Fault::DiskFull);
    EXPECT_FALSE(store->Flush());
    // Access follows the outcome of a flush as well as the open: this store was Writable until the
    // disk filled, and the next good flush makes it so again.
    EXPECT_EQ(store->GetAccess(), Access::ReadOnly);
    EXPECT_TRUE(store->HasPendingChanges());
    m_faults.Set(Fault::None);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(store->GetAccess(), Access::Writable);
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(m_path)->GetInt("boots"), 8);
    EXPECT_EQ(AsideFiles(), std::vector<std::string>{});
}

TEST_F(KeyValueStoreUnwritableTest, AFileThatCannotBeReadAtAllLeavesValuesInMemoryAndIsNeverWritten) {
    // A directory in the file's place: SQLite can open it neither way.
    ASSERT_TRUE(FileSystem::CreateDirectories(m_path));
    std::unique_ptr<KeyValueStore> store;
    ASSERT_NO_THROW(store = KeyValueStore::OpenOrRecover(m_path));
    // ReadOnly would mean the rows could be read. Here there is no database to read, so values
    // live in memory and Flush keeps answering false.
    EXPECT_EQ(store->GetAccess(), Access::MemoryOnly);
    store->SetInt("boots", 1);
    EXPECT_EQ(store->GetInt("boots"), 1);
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(store->HasPendingChanges());
    // Recovery must not move or replace the directory that stands in the file's place.
    EXPECT_TRUE(FileSystem::IsDirectory(m_path));
    EXPECT_EQ(AsideFiles(), std::vector<std::string>{});
}

// Runs `scenario` in a child process that sees `directory` as a read-only
// mount (a mount namespace of its own); answers what the scenario found wrong,
// or nullopt when no mount can be made here.
std::optional<std::string> InReadOnlyMount(const std::string& directory,
                                           const std::function<std::string(const std::function<void()>& lift)>& scenario) {
    // Carries the scenario's findings back as text. A gtest failure recorded in the child would
    // stay in the child's memory and be lost to the parent.
    int pipeFds[2];
    // Returned as a finding, not nullopt, so a missing pipe fails the test where a missing mount
    // skips it.
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipeFds[0]);
        // An exit code apart from the 0 and 1 used below; the parent compares against the same 77.
        constexpr int NO_MOUNT = 77;
        // The order matters. The new namespace comes first, then its mounts are made private so
        // that nothing done here spreads to the rest of the system. The directory is bound onto
        // itself to become a mount point, because the read-only flag is then set by remounting
        // that bind alone.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            ::_exit(NO_MOUNT);
        // Lifting detaches the mount, which works even while the store has files open on it. The
        // writable directory underneath then appears at the same path, but handles opened earlier
        // still belong to the read-only mount, so the store has to open the file again before it
        // can write.
        const std::string found = scenario([&] { ::umount2(directory.c_str(), MNT_DETACH); });
        // A short write turns into exit code 1, so the parent does not take a truncated finding
        // for the whole.
        const ssize_t written = ::write(pipeFds[1], found.data(), found.size());
        ::_exit(written == static_cast<ssize_t>(found.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // Filled until the child's end of the pipe closes, and only then is the child waited for.
    // Waiting first could hang if the findings were larger than the pipe's buffer.
    std::string found;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) found.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // nullopt means this system refuses the mounts, which the caller turns into a skip.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    // Covers a child that crashed or exited with an error. Without the added text its empty output
    // would read as "nothing wrong".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found += " (the scenario did not finish)";
    return found;
}

TEST_F(KeyValueStoreUnwritableTest, OnARealReadOnlyMountTheStoreOpensReadOnlyAndADamagedFileIsLeftAsItIs) {
    WriteSample();
    auto healthy = InReadOnlyMount(m_dir.Path(), [&](const std::function<void()>& lift) {
        std::ostringstream wrong;
        auto store = KeyValueStore::OpenOrRecover(m_path);
        if (store->GetAccess() != Access::ReadOnly) wrong << "not read-only; ";
        wrong << SampleDifferences(*store);
        store->SetString("after", "kept");
        if (store->Flush()) wrong << "a flush into a read-only mount succeeded; ";
        // From here on the same path is writable, so the pending change must reach the file
        // without reopening the store.
        lift();
        if (!store->Flush()) wrong << "no flush once writable; ";
        return wrong.str();
    });
    if (!healthy) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(*healthy, "");
    // Read by the parent after the child has ended: the bind mount showed the same directory, so
    // the child's flush is in the real file.
    EXPECT_EQ(KeyValueStore::Open(m_path)->GetString("after"), "kept");
    EXPECT_EQ(AsideFiles(), std::vector<std::string>{});

    // A damaged file there cannot be set aside: what reads back lives in
    // memory, and the file is never written over by that run.
    std::string damaged = ReadAll(m_path);
    // Byte 16 follows the header string and is the high byte of the page size, so the file still
    // looks like SQLite but gives an impossible size. With 4096-byte pages, 0x10 becomes 0x4A,
    // which makes 18944, not a power of two.
    damaged[16] = static_cast<char>(damaged[16] ^ 0x5A);
    WriteAll(m_path, damaged);
    auto onDamage = InReadOnlyMount(m_dir.Path(), [&](const std::function<void()>& lift) {
        std::ostringstream wrong;
        auto store = KeyValueStore::OpenOrRecover(m_path);
        if (store->GetAccess() != Access::MemoryOnly) wrong << "not memory only; ";
        // This row was flushed by the first scenario, so reading it shows that rows are recovered
        // despite the damaged header.
        if (store->GetString("after") != "kept") wrong << "rows not read back; ";
        store->SetInt("boots", 8);
        lift();
        // The directory is writable again by now, yet a store in MemoryOnly must still refuse,
        // because a flush would overwrite a file that was not set aside.
        if (store->Flush()) wrong << "the damaged file was written; ";
        return wrong.str();
    });
    // An assertion and not a skip, since the first call has already shown that mounts work here.
    ASSERT_TRUE(onDamage);
    EXPECT_EQ(*onDamage, "");
    EXPECT_EQ(ReadAll(m_path), damaged);
    EXPECT_EQ(AsideFiles(), std::vector<std::string>{});
}

}  // namespace
