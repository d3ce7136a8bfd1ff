/*
 * Exercises the file helpers against a real temporary directory: atomic writes, reads, listings,
 * removal, modification times and path joining. Failures are reported through false or an empty
 * optional, so the tests check those results as well as what is left on disk. Each fixture test
 * gets a fresh directory, which lets a listing of it prove that a write left no temporary file
 * behind.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    // The length of 10 is given because the text starts with a null byte, at which a plain C
    // string would end. It counts three binary bytes, a space and "second".
    const std::string binary("\0\x01\xff second", 10);
    ASSERT_TRUE(FS::WriteFileAtomic(path, binary));
    EXPECT_EQ(FS::ReadTextFile(path), binary);
    // Writing an empty view truncates the file to nothing; it still exists and reads back as ""
    // instead of an empty optional.
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view()));
    EXPECT_EQ(FS::ReadTextFile(path), "");
    // Only the target remains: no temporary files.
    EXPECT_EQ(FS::ListFiles(m_dir.Path()), std::vector<std::string>{"save.dat"});
}

TEST_F(FileSystemTest, AtomicWriteAppliesTheAskedPermissions) {
    std::string path = m_dir.File("private");
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view("x"), 0600));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, FailedWriteLeavesTheOldFile) {
    // Parent directories are not created on the way; the write fails when they are missing.
    EXPECT_FALSE(FS::WriteFileAtomic(m_dir.File("missing/dir/file"), std::string_view("x")));
    // A directory in the way of the rename.
    std::string blocked = m_dir.File("blocked");
    ASSERT_TRUE(FS::CreateDirectories(blocked + "/inner"));
    EXPECT_FALSE(FS::WriteFileAtomic(blocked, std::string_view("x")));
    EXPECT_TRUE(FS::IsDirectory(blocked + "/inner"));
    // The list is empty because "blocked" is a directory and directories are not listed; a
    // leftover temporary file would show up here.
    EXPECT_EQ(FS::ListFiles(m_dir.Path()), std::vector<std::string>{});
}

TEST_F(FileSystemTest, ReadListCreateAndRemove) {
    EXPECT_FALSE(FS::ReadFile(m_dir.File("none")).has_value());
    EXPECT_FALSE(FS::ReadFile(m_dir.Path()).has_value());  // a directory is not a file

    std::string nested = m_dir.File("a/b/c");
    ASSERT_TRUE(FS::CreateDirectories(nested));
    EXPECT_TRUE(FS::CreateDirectories(nested));  // already there
    ASSERT_TRUE(FS::WriteFileAtomic(m_dir.File("a/z.txt"), std::string_view("z")));
    ASSERT_TRUE(FS::WriteFileAtomic(m_dir.File("a/m.txt"), std::string_view("m")));
    // Listing is sorted by name: "z.txt" was written first yet comes second.
    EXPECT_EQ(FS::ListFiles(m_dir.File("a")), (std::vector<std::string>{"m.txt", "z.txt"}));
    EXPECT_TRUE(FS::ListFiles(m_dir.File("nowhere")).empty());

    EXPECT_TRUE(FS::Remove(m_dir.File("a/m.txt")));
    EXPECT_FALSE(FS::Exists(m_dir.File("a/m.txt")));
    // Removing something that is not there counts as success, since the wanted state already
    // holds. A directory with content is refused and needs RemoveAll.
    EXPECT_TRUE(FS::Remove(m_dir.File("a/never-there")));
    EXPECT_FALSE(FS::Remove(m_dir.File("a")));  // not empty
    EXPECT_TRUE(FS::RemoveAll(m_dir.File("a")));
    EXPECT_FALSE(FS::Exists(m_dir.File("a")));
}

TEST_F(FileSystemTest, LastWriteTimeReadsWhatWasSetAndNothingForAMissingFile) {
    std::string path = m_dir.File("aged");
    ASSERT_TRUE(FS::WriteFileAtomic(path, std::string_view("x")));
    // Before 1970 too: the milliseconds of a negative time round towards minus infinity.
    for (int64_t ms : {int64_t{1780315200123}, int64_t{0}, int64_t{-1500}}) {
        // For -1500 the file system holds second -2 plus 500 milliseconds; rounding towards zero
        // when splitting or joining the parts would give another value.
        ASSERT_TRUE(FS::SetLastWriteTimeMillis(path, ms)) << ms;
        EXPECT_EQ(FS::LastWriteTimeMillis(path), ms);
    }
    // A missing file gives an empty optional rather than 0, because 0 is itself a valid time.
    EXPECT_FALSE(FS::LastWriteTimeMillis(m_dir.File("none")).has_value());
    EXPECT_FALSE(FS::SetLastWriteTimeMillis(m_dir.File("none"), 0));
}

// Slashes on both sides of the seam collapse into one, and an empty part adds no separator, so
// joining "" and "b" stays relative.
TEST(FileSystemJoinTest, JoinsWithOneSeparator) {
    EXPECT_EQ(FS::Join("a", "b"), "a/b");
    EXPECT_EQ(FS::Join("a/", "b"), "a/b");
    EXPECT_EQ(FS::Join("a/", "/b"), "a/b");
    EXPECT_EQ(FS::Join("", "b"), "b");
    EXPECT_EQ(FS::Join("a", ""), "a");
}

}  // namespace
