/*
 * Checks SecretStore against a real file in a temporary directory. Values written through one
 * instance are read by a second one opened on the same path, access modes are read back with stat,
 * and a prepared file with damaged lines is loaded. The default store takes its path from
 * DataRoot, so TearDown resets both and the root set by one test does not reach the next.
 */
#include "platform/storage/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::SecretStore;

class SecretStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        SecretStore::ResetDefault();
        Platform::DataRoot::Reset();
    }
    static unsigned Mode(const std::string& path) {
        struct stat info {};
        // Masking with 0777 drops the file type bits; a failed stat gives 0, which matches neither
        // mode the tests expect.
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0u;
    }
    TestSupport::TempDir m_dir;
};

TEST_F(SecretStoreTest, SecretsPersistAcrossInstances) {
    std::string path = m_dir.File("keys/secrets.dat");
    // The length 26 is needed: without it the string would end at the NUL, after 21 characters.
    const std::string awkward = std::string("line\nbreak and space \0 nul", 26);
    {
        SecretStore store(path);
        EXPECT_FALSE(store.Get("creation_key").has_value());
        ASSERT_TRUE(store.Set("creation_key", "k3y"));
        ASSERT_TRUE(store.Set("token name", awkward));
        ASSERT_TRUE(store.Set("old", "x"));
        ASSERT_TRUE(store.Set("creation_key", "k3y-2"));
        ASSERT_TRUE(store.Delete("old"));
        EXPECT_TRUE(store.Delete("never"));
    }
    SecretStore store(path);
    EXPECT_EQ(store.Get("creation_key"), "k3y-2");
    EXPECT_EQ(store.Get("token name"), awkward);
    EXPECT_FALSE(store.Has("old"));
}

TEST_F(SecretStoreTest, FileAndDirectoryAreOwnerOnly) {
    std::string directory = m_dir.File("private");
    SecretStore store(directory + "/secrets.dat");
    ASSERT_TRUE(store.Set("a", "b"));
    EXPECT_EQ(Mode(directory), 0700u);
    EXPECT_EQ(Mode(store.FilePath()), 0600u);
    // Only the secrets file, no temporary left behind.
    EXPECT_EQ(Platform::FileSystem::ListFiles(directory), std::vector<std::string>{"secrets.dat"});
}

TEST_F(SecretStoreTest, ReadableByOthersIsTightenedAndDamagedLinesSkipped) {
    std::string path = m_dir.File("secrets.dat");
    // "a" -> "b" is valid; the other lines are damaged.
    ASSERT_TRUE(Platform::FileSystem::WriteFileAtomic(path, std::string_view("YQ== Yg==\nnot-a-line\n!!! ???\n"), 0644));
    SecretStore store(path);
    EXPECT_EQ(store.Get("a"), "b");
    EXPECT_EQ(Mode(path), 0600u);
}

TEST_F(SecretStoreTest, DefaultStoreIsInThePersistentDirectory) {
    Platform::DataRoot::SetRoot(m_dir.File("root"));
    ASSERT_TRUE(SecretStore::Default().Set("token", "t"));
    EXPECT_EQ(SecretStore::Default().FilePath(), Platform::DataRoot::PersistentDataPath() + "/secrets.dat");
    // Dropping the default instance makes the next Default() a new one, so the value has to come
    // from the file.
    SecretStore::ResetDefault();
    EXPECT_EQ(SecretStore::Default().Get("token"), "t");
}

}  // namespace
