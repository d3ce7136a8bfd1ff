// An offline start answers from the cache file that the previous run wrote:
// the loopback back end is the peer of the first run; the second run starts
// without a connection, answers at once from the file, delivers a stale
// answer through the cache callback, and sends the saved request once the
// connection is back, after which the next file no longer holds it.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "backend/cache/cache_serializer.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "platform/net/reachability.h"
#include "tests/backend/client/server_test_support.h"

namespace QueueTest {
namespace {

using ::testing::ElementsAre;
using SVServer::Server::ServerCache;

class OfflineStartTest : public ServerTest {
protected:
    std::string FirstGeneration() const {
        return Platform::FileSystem::Join(Platform::DataRoot::PersistentDataPath(),
                                          std::string(ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP) + "1");
    }
    std::size_t SavedRequestsInFile() const {
        auto bytes = Platform::FileSystem::ReadFile(FirstGeneration());
        if (!bytes) return 0;
        ServerCache reader;
        auto content = ServerCache::CacheSerializer::ReadFramed(*bytes, reader);
        return content ? content->localCache.size() : 0;
    }
};

TEST_F(OfflineStartTest, SecondRunAnswersFromTheFileWithoutAConnection) {
    StartServer();
    CreatePlayer();
    Request level = GadgetRequest();
    level.cacheToDisk = true;
    Queue(level, "first run");
    ASSERT_TRUE(RunUntilCalls(1));
    // A request that must reach the back end, queued while offline.
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    Request consent = GadgetRequest("consent");
    consent.method = "PUT";
    consent.retryRequestFromDisk = true;
    Queue(consent, "consent");
    m_server->DoOnApplicationPause(true);
    EXPECT_EQ(SavedRequestsInFile(), 1u);

    m_server.reset();
    Restart();
    m_calls.clear();
    m_backend.ClearRequests();
    StartServer();  // still offline
    Queue(level, "fresh", 24LL * 3600 * 1000);
    Queue(level, "stale", 0);
    ASSERT_THAT(CallLog(), ElementsAre("fresh:finished", "stale:cache"));
    EXPECT_EQ(m_calls[0].handler->GetHitFromIndex<Gadget>(0)->name, "one");
    EXPECT_EQ(m_calls[1].handler->GetHitFromIndex<Gadget>(0)->name, "one");
    driver.RunFor(2.0);
    EXPECT_EQ(m_backend.RequestCount(), 0u);

    // Online again: the saved request and the stale one go out.
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    ASSERT_TRUE(RunUntil([&] { return Seen("/gadgets/consent") == 1 && m_calls.size() == 3; }));
    EXPECT_EQ(CallLog().back(), "stale:finished");
    ASSERT_TRUE(RunUntil([&] { return m_server->GetRequestsToSave().empty(); }));
    m_server->WriteOutCache(false);
    EXPECT_EQ(SavedRequestsInFile(), 0u);
}

}  // namespace
}  // namespace QueueTest
