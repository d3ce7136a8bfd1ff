// What a cache write does on disk, watched through inotify: one file written
// (the temporary one, under its own name) and two renames into the
// generations.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "backend/cache/server_cache.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/backend/cache/cache_test_support.h"

namespace {

using namespace CacheTestTypes;
using SVServer::Server::ServerCache;

// The file ending in 1 is the newest; a further write moves it to the name ending in 2.
constexpr const char* GEN1 = "pellor_cache.dat.gz1";
constexpr const char* GEN2 = "pellor_cache.dat.gz2";

// The names of the files closed after writing, created and renamed into the
// directory between construction and Events().
class DirectoryWatch {
public:
    // Non-blocking mode is what lets Events() stop: once no event is left, read fails instead of
    // waiting for another.
    explicit DirectoryWatch(const std::string& directory) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) inotify_add_watch(m_fd, directory.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~DirectoryWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    bool Watching() const { return m_fd >= 0; }
    struct Seen {
        std::vector<std::string> created, written, renamedTo;
    };
    // Drains the queue, so a second call returns only what happened since the first.
    Seen Events() const {
        Seen seen;
        // The buffer is read through inotify_event pointers, hence the alignment. One read may
        // return many events.
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // The length is 0 when an event carries no name. Otherwise the name is padded with
                // null bytes, and building the string from a C string drops them.
                const std::string name = event->len ? event->name : "";
                if (event->mask & IN_CREATE) seen.created.push_back(name);
                if (event->mask & IN_CLOSE_WRITE) seen.written.push_back(name);
                if (event->mask & IN_MOVED_TO) seen.renamedTo.push_back(name);
                // Records vary in size: a 16-byte header with a len of 32 puts the next one 48
                // bytes on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    int m_fd;
};

class CacheWriteTest : public CacheTest {};

TEST_F(CacheWriteTest, AWriteWritesOneTemporaryFileAndRenamesItIntoTheFirstGeneration) {
    const std::string dataPath = Platform::DataRoot::PersistentDataPath();
    ASSERT_TRUE(Platform::FileSystem::CreateDirectories(dataPath));
    const std::string temporary = std::string(GEN1) + ServerCache::WRITE_TEMPORARY_SUFFIX;
    using Names = std::vector<std::string>;
    for (int write = 0; write < 2; ++write) {
        SCOPED_TRACE(write == 0 ? "first write" : "second write, which moves the first generation");
        // A new watch in each pass keeps the first write's events out of the second pass's lists.
        DirectoryWatch watch(dataPath);
        ASSERT_TRUE(watch.Watching());
        ServerCache cache(&owner);
        ASSERT_TRUE(cache.WriteOutSerializeCache());
        const DirectoryWatch::Seen seen = watch.Events();
        // A rename raises a move event and not a create, so the generation names must be absent
        // here.
        EXPECT_EQ(seen.created, Names{temporary});
        EXPECT_EQ(seen.written, Names{temporary});
        // Order counts: the old first generation has to move to GEN2 before the temporary file
        // takes its name, or it would be overwritten.
        EXPECT_EQ(seen.renamedTo, write == 0 ? Names{GEN1} : (Names{GEN2, GEN1}));
    }
    Names cacheFiles;
    for (const std::string& name : Platform::FileSystem::ListFiles(dataPath))
        if (name.rfind("pellor_cache", 0) == 0) cacheFiles.push_back(name);
    // The temporary name begins with GEN1 and would pass the prefix filter, so this also proves
    // that none is left behind.
    EXPECT_EQ(cacheFiles, (Names{GEN1, GEN2}));
}

}  // namespace
