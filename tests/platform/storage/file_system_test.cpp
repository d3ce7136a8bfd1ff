/*
 * Runs the file helpers against real files in a fresh temporary directory. The write tests check
 * that a file is replaced as a whole or left as it was, with no temporary file remaining. The read
 * tests check that directories, pipes and files over a limit are refused. Helpers report failure
 * through false or an empty optional, so the tests look at the returned value and then at what is
 * on disk.
 */
#include "platform/storage/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace FS = Platform::FileSystem;

class FileSystemTest : public ::testing::Test {
protected:
    TestSupport::TempDir m_dir;
};

TEST_F(FileSystemTest, AtomicWriteCreatesAndReplacesWithoutLeftovers) {
    std::string path = m_dir.File("save.dat");
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view("first")));
    EXPECT_EQ(FS::ReadTextFile(path), "first");
    // The length counts three bytes before " second" and its seven: 3 + 7 = 10. Without it the
    // string would end at the leading NUL and be empty.
    const std::string binary("\0\x01\xff second", 10);
    ASSERT_TRUE(FS::WriteFileAtomic(path, binary));
    EXPECT_EQ(FS::ReadTextFile(path), binary);
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view()));
    // An empty file reads as a present, empty text, which differs from the empty optional of a
    // failed read.
    EXPECT_EQ(FS::ReadTextFile(path), "");
    // Only the target remains: no temporary files.
    EXPECT_EQ(FS::ListFiles(m_dir.Path()), std::vector<std::string>{"save.dat"});
}

TEST_F(FileSystemTest, AtomicWriteAppliesTheAskedPermissions) {
    std::string path = m_dir.File("private");
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view("x"), 0600));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, FailedWriteLeavesTheOldFile) {
    // The write does not create missing parent directories; that is left to CreateDirectories.
    EXPECT_FALSE(FS::WriteFileAtomic(m_dir.File("missing/dir/file"), std::string_view("x")));
    // A directory in the way of the rename.
    std::string blocked = m_dir.File("blocked");
    ASSERT_TRUE(FS::CreateDirectories(blocked + "/inner"));
    EXPECT_FALSE(FS::WriteFileAtomic(blocked, std::string_view("x")));
    EXPECT_TRUE(FS::IsDirectory(blocked + "/inner"));
    // ListFiles leaves directories out, so "blocked" does not show. An empty list therefore means
    // that the refused write removed its temporary file.
    EXPECT_EQ(FS::ListFiles(m_dir.Path()), std::vector<std::string>{});
}

// A new file in place: what was at the name is replaced, never written
// through (a link's target and another name of the old file keep their
// bytes), with the asked permissions; a directory in the way is refused.
TEST_F(FileSystemTest, NewFileInPlaceReplacesWithoutWritingThroughWhatWasThere) {
    const std::string path = m_dir.File("gen.tmp");
    ASSERT_TRUE(FS::WriteFileAtomic(m_dir.File("target"), std::string_view("target")));
    // Opening the name for writing would follow this link and overwrite "target"; the new file has
    // to take the place of the link itself.
    ASSERT_EQ(::symlink(m_dir.File("target").c_str(), path.c_str()), 0);
    ASSERT_TRUE(FS::WriteNewFileSynced(path, FS::Bytes{'o', 'n', 'e'}, 0600));
    EXPECT_EQ(FS::ReadTextFile(path), "one");
    EXPECT_EQ(FS::ReadTextFile(m_dir.File("target")), "target");

    // Both names now share one file, so truncating and rewriting it in place would change
    // "other-name" too. It must still read "one" afterwards.
    ASSERT_EQ(::link(path.c_str(), m_dir.File("other-name").c_str()), 0);
    ASSERT_TRUE(FS::WriteNewFileSynced(path, FS::Bytes{'t', 'w', 'o'}, 0600));
    EXPECT_EQ(FS::ReadTextFile(path), "two");
    EXPECT_EQ(FS::ReadTextFile(m_dir.File("other-name")), "one");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(FS::CreateDirectories(m_dir.File("blocked/inner")));
    EXPECT_FALSE(FS::WriteNewFileSynced(m_dir.File("blocked"), FS::Bytes{'x'}));
    EXPECT_TRUE(FS::IsDirectory(m_dir.File("blocked/inner")));
}

TEST_F(FileSystemTest, ReadListCreateAndRemove) {
    EXPECT_FALSE(FS::ReadFile(m_dir.File("none")).has_value());
    EXPECT_FALSE(FS::ReadFile(m_dir.Path()).has_value());  // a directory is not a file

    std::string nested = m_dir.File("a/b/c");
    ASSERT_TRUE(FS::CreateDirectories(nested));
    EXPECT_TRUE(FS::CreateDirectories(nested));  // already there
    ASSERT_TRUE(FS::WriteFileAtomic(m_dir.File("a/z.txt"), std::string_view("z")));
    ASSERT_TRUE(FS::WriteFileAtomic(m_dir.File("a/m.txt"), std::string_view("m")));
    // Written as z then m but listed as m then z: the result is sorted, not in creation order.
    EXPECT_EQ(FS::ListFiles(m_dir.File("a")), (std::vector<std::string>{"m.txt", "z.txt"}));
    // A missing directory gives the same empty list as an empty one, so callers cannot tell the
    // two apart here.
    EXPECT_TRUE(FS::ListFiles(m_dir.File("nowhere")).empty());

    EXPECT_TRUE(FS::Remove(m_dir.File("a/m.txt")));
    EXPECT_FALSE(FS::Exists(m_dir.File("a/m.txt")));
    // Removing what is not there counts as success, since the wanted state is reached; only
    // something that stays behind, like the non-empty directory below, is a failure.
    EXPECT_TRUE(FS::Remove(m_dir.File("a/never-there")));
    EXPECT_FALSE(FS::Remove(m_dir.File("a")));  // not empty
    EXPECT_TRUE(FS::RemoveAll(m_dir.File("a")));
    EXPECT_FALSE(FS::Exists(m_dir.File("a")));
}

TEST_F(FileSystemTest, ReadRefusesAFifoWithoutBlocking) {
    const std::string fifo = m_dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits until a writer comes, so the read gets its own
    // thread and the test can give up on it.
    auto read = std::async(std::launch::async, [&] { return FS::ReadFile(fifo); });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // A blocking open waits for a writer: give it one so the test ends.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        // The read has to finish before the test returns: the destructor of a future from
        // std::async waits for its task and would hang on a blocked one.
        read.wait();
        FAIL() << "opening a FIFO blocked";
    }
    EXPECT_FALSE(read.get().has_value());
    EXPECT_FALSE(FS::IsRegularFile(fifo));
    EXPECT_FALSE(FS::ReadTextFile(fifo).has_value());
}

TEST_F(FileSystemTest, ReadRefusesAFileOverTheLimitFromItsSize) {
    // Sparse: 3 GiB announced, no block written, so a read that ignored the
    // limit would take gigabytes of memory.
    const std::string sparse = m_dir.File("sparse");
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // The shift is done in off_t because 3 << 30, or 3,221,225,472, does not fit a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
    ::close(fd);
    EXPECT_TRUE(FS::IsRegularFile(sparse));
    EXPECT_FALSE(FS::ReadFile(sparse, 1 << 20).has_value());

    const std::string small = m_dir.File("small");
    ASSERT_TRUE(FS::WriteFileAtomic(small, std::string_view("0123456789")));
    // The limit is inclusive: ten bytes pass with a limit of 10. With 9 the read is refused as a
    // whole rather than cut short.
    EXPECT_EQ(FS::ReadTextFile(small, 10), "0123456789");
    EXPECT_FALSE(FS::ReadTextFile(small, 9).has_value());
    EXPECT_EQ(FS::ReadTextFile(small), "0123456789");
}

TEST_F(FileSystemTest, LastWriteTimeReadsWhatWasSetAndNothingForAMissingFile) {
    std::string path = m_dir.File("aged");
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view("x")));
    // Before 1970 too: the milliseconds of a negative time round towards minus infinity.
    for (int64_t ms : {int64_t{1780315200123}, int64_t{0}, int64_t{-1500}}) {
        ASSERT_TRUE(FS::SetLastWriteTimeMillis(path, ms)) << ms;
        EXPECT_EQ(FS::LastWriteTimeMillis(path), ms);
    }
    EXPECT_FALSE(FS::LastWriteTimeMillis(m_dir.File("none")).has_value());
    EXPECT_FALSE(FS::SetLastWriteTimeMillis(m_dir.File("none"), 0));
}

// Slashes on either side of the seam collapse into one. An empty part adds no separator, so "" and
// "b" give the relative "b" and not "/b".
TEST(FileSystemJoinTest, JoinsWithOneSeparator) {
    EXPECT_EQ(FS::Join("a", "b"), "a/b");
    EXPECT_EQ(FS::Join("a/", "b"), "a/b");
    EXPECT_EQ(FS::Join("a/", "/b"), "a/b");
    EXPECT_EQ(FS::Join("", "b"), "b");
    EXPECT_EQ(FS::Join("a", ""), "a");
}

}  // namespace
