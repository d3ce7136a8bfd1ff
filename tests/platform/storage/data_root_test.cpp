/*
 * Checks where the game's data goes: which source decides the root, which modes its directories
 * get, and which names may be joined to a base path. The root and the environment belong to the
 * whole process, so the fixture puts both back after each test. The directory tests work on real
 * directories in a temporary place and read the modes back with stat, while the root and join
 * tests compare path strings only.
 */
#include "platform/storage/data_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::DataRoot;

// Restores the environment variables the root depends on.
class DataRootTest : public ::testing::Test {
protected:
    // Drops a root given to SetRoot, which would otherwise carry over into the next test of the
    // process.
    void TearDown() override { DataRoot::Reset(); }
    TestSupport::ScopedEnv m_env{"HEIST_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    TestSupport::TempDir m_dir;
};

// Goes from the weakest source to the strongest and leaves the weaker ones set, so each step shows
// that the new source wins. An empty string given to SetRoot takes the setter out again.
TEST_F(DataRootTest, RootIsChosenBySetterThenEnvironmentThenUserDirectory) {
    setenv("HOME", "/home/player", 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("HEIST_DATA_DIR");
    EXPECT_EQ(DataRoot::Root(), "/home/player/.local/share/heist");
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(DataRoot::Root(), "/xdg/data/heist");
    // Used as it stands, whereas the two user directories get "heist" appended.
    setenv("HEIST_DATA_DIR", "/from/env", 1);
    EXPECT_EQ(DataRoot::Root(), "/from/env");
    DataRoot::SetRoot("/from/option");
    EXPECT_EQ(DataRoot::Root(), "/from/option");
    DataRoot::SetRoot("");
    EXPECT_EQ(DataRoot::Root(), "/from/env");
}

TEST_F(DataRootTest, DirectoriesAreCreatedOwnerOnlyUnderTheRoot) {
    std::string root = m_dir.File("nested/root");
    DataRoot::SetRoot(root);
    std::string persistent = DataRoot::PersistentDataPath();
    std::string temporary = DataRoot::TemporaryCachePath();
    EXPECT_EQ(persistent, root + "/persistent");
    EXPECT_EQ(temporary, root + "/cache");
    EXPECT_NE(persistent, temporary);
    struct stat info {};
    ASSERT_EQ(::stat(persistent.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // st_mode holds the file type too, so the mask leaves just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(DataRootTest, ExistingDirectoriesAreMadeOwnerOnly) {
    std::string root = m_dir.File("old");
    // The empty suffix comes first because mkdir makes one level only and the other two need their
    // parent.
    for (const char* sub : {"", "/persistent", "/cache"}) ASSERT_EQ(::mkdir((root + sub).c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root + "/persistent").c_str(), 0775), 0);  // past the umask
    DataRoot::SetRoot(root);
    for (const std::string& path : {DataRoot::PersistentDataPath(), DataRoot::TemporaryCachePath()}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << path;
    }
}

TEST_F(DataRootTest, SafeJoinRefusesNamesThatLeaveTheBase) {
    struct Case {
        const char* name;
        const char* joined;  // nullptr when refused
    };
    // Names are judged by whole components: "..data" is an ordinary name, while "..", "." and the
    // empty component in "a//b" or "a/" are refused wherever they stand.
    const Case cases[] = {
        {"file.dat", "/base/file.dat"},
        {"images/a.png", "/base/images/a.png"},
        {"..data", "/base/..data"},
        {"", nullptr},
        {"..", nullptr},
        {".", nullptr},
        {"../secret", nullptr},
        {"images/../../x", nullptr},
        {"/etc/passwd", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
        {"./a", nullptr},
    };
    for (const auto& c : cases) {
        auto joined = DataRoot::SafeJoin("/base", c.name);
        if (c.joined) {
            ASSERT_TRUE(joined.has_value()) << c.name;
            EXPECT_EQ(*joined, c.joined);
        } else {
            EXPECT_FALSE(joined.has_value()) << c.name;
        }
    }
    // The length of 3 keeps the NUL inside the view. Without it the view would end at "a", a valid
    // name, and the case would test nothing.
    EXPECT_FALSE(DataRoot::SafeJoin("/base", std::string_view("a\0b", 3)).has_value());
}

}  // namespace
