// The request queue against the loopback back end over real HTTP: sending,
// merging, the cache on both sides of a call, time offset and the queue's
// house-keeping.

#include <gmock/gmock.h>

#include "tests/backend/client/server_test_support.h"

#include "backend/auth/auth_details.h"
#include <filesystem>
#include <fstream>

#include "core/device/application.h"
#include "engine/resources.h"
#include "platform/clock.h"
#include "platform/storage/data_root.h"
#include "platform/storage/key_value_store.h"
#include "platform/net/reachability.h"

namespace QueueTest {
namespace {

using ::testing::ElementsAre;

TEST_F(ServerTest, ARequestGoesOutSignedAtTheNextCheckAndReachesItsRequester) {
    StartServer();
    CreatePlayer();
    std::string key = Queue(GadgetRequest(), "a");
    EXPECT_FALSE(key.empty());
    EXPECT_EQ(StatusOf(key), QueueStatus::NEW_REQUEST);
    EXPECT_EQ(m_backend.RequestCount(), 0u) << "nothing is sent before the check";

    ASSERT_TRUE(RunUntilCalls(1));
    ASSERT_THAT(CallLog(), ElementsAre("a:finished"));
    EXPECT_EQ(StatusOf(key), QueueStatus::FINISHED);
    ASSERT_NE(m_calls[0].handler, nullptr);
    auto gadget = m_calls[0].handler->GetHitFromIndex<Gadget>(0);
    ASSERT_TRUE(gadget);
    EXPECT_EQ(gadget->name, "one");

    auto seen = m_backend.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].violations.empty()) << seen[0].violations.front();
    EXPECT_EQ(seen[0].signature, TestSupport::BackendRequest::Signature::Valid);
    EXPECT_EQ(seen[0].method, "GET");
}

TEST_F(ServerTest, WithoutAPlayerOnlyForcedRequestsGoOut) {
    StartServer();
    std::string key = Queue(GadgetRequest(), "a");
    EXPECT_FALSE(key.empty());
    EXPECT_EQ(StatusOf(key), std::nullopt) << "not queued";
    driver.RunFor(2.0);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_backend.RequestCount(), 0u);

    // Player creation is forced, unsigned, and its identity signs what follows.
    CreatePlayer();
    Queue(GadgetRequest(), "b");
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_THAT(CallLog(), ElementsAre("b:finished"));
}

TEST_F(ServerTest, IdenticalRequestsMergeIntoOneCallAndEveryRequesterHearsInJoiningOrder) {
    StartServer();
    CreatePlayer();
    Request other = GadgetRequest("", JsonTable{{"kind", "other"}});
    std::string k1 = Queue(GadgetRequest(), "first");
    std::string k2 = Queue(GadgetRequest(), "second");
    std::string k3 = Queue(other, "third");
    std::string k4 = Queue(GadgetRequest(), "fourth");
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(k1, k4);
    EXPECT_NE(k1, k3);
    // The method is not part of the key.
    Request post = GadgetRequest();
    post.method = "POST";
    EXPECT_EQ(Queue(post, "fifth"), k1);

    ASSERT_TRUE(RunUntilCalls(5));
    EXPECT_EQ(Seen("/gadgets"), 2u);
    std::vector<std::string> merged;
    std::vector<ResponseHandlerPtr> handlers;
    for (const Call& c : m_calls) {
        if (c.who == "third") continue;
        merged.push_back(c.who + ":" + c.what);
        handlers.push_back(c.handler);
    }
    EXPECT_THAT(merged, ElementsAre("first:finished", "second:finished", "fourth:finished", "fifth:finished"));
    for (const ResponseHandlerPtr& h : handlers) EXPECT_EQ(h, handlers.front()) << "one answer for all";

    // Finished items are replaced by a new identical request: a new call
    // (after the cached answer, which a time-out of 0 never counts as fresh).
    Queue(GadgetRequest(), "again");
    EXPECT_EQ(CallLog().back(), "again:cache");
    ASSERT_TRUE(RunUntilCalls(7));
    EXPECT_EQ(CallLog().back(), "again:finished");
    EXPECT_EQ(Seen("/gadgets"), 3u);
}

TEST_F(ServerTest, FreshCachedAnswerCostsNoTrafficAndAStaleOneComesFirstThenTheRefresh) {
    int64_t now = Platform::Clock::NowMillis();
    Platform::Clock::SetNowSource([&now] { return now; });
    StartServer();
    CreatePlayer();
    Queue(GadgetRequest(), "net");
    ASSERT_TRUE(RunUntilCalls(1));
    ASSERT_EQ(Seen("/gadgets"), 1u);

    // Fresh: younger than the time-out, delivered inside QueueRequest.
    now += 1000;
    std::string key = Queue(GadgetRequest(), "fresh", 60000);
    ASSERT_THAT(CallLog(), ElementsAre("net:finished", "fresh:finished"));
    ASSERT_NE(m_calls[1].handler, nullptr);
    ASSERT_NE(m_calls[1].handler->GetHitFromIndex<Gadget>(0), nullptr);
    EXPECT_EQ(m_calls[1].handler->GetHitFromIndex<Gadget>(0)->name, "one");
    driver.RunFor(1.5);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Seen("/gadgets"), 1u) << "no traffic for a fresh answer";

    // Stale: the cache callback at once, then the network answer.
    now += 120000;
    Queue(GadgetRequest(), "stale", 60000);
    EXPECT_THAT(CallLog(), ElementsAre("net:finished", "fresh:finished", "stale:cache"));
    ASSERT_TRUE(RunUntilCalls(4));
    EXPECT_EQ(CallLog().back(), "stale:finished");
    EXPECT_EQ(Seen("/gadgets"), 2u);

    // A time-out of 0 never counts an answer as fresh.
    Queue(GadgetRequest(), "zero", 0);
    EXPECT_EQ(CallLog().back(), "zero:cache");
    ASSERT_TRUE(RunUntilCalls(6));
    EXPECT_EQ(Seen("/gadgets"), 3u);
}

// The offset follows each answer's time, so a later answer from a clock that
// is behind makes an earlier cached answer look younger than zero: a time-out
// of 0 must still send the request.
TEST_F(ServerTest, ATimeOutOfZeroSendsEvenWhenTheServerClockWentBackBetweenAnswers) {
    int64_t now = Platform::Clock::NowMillis();
    Platform::Clock::SetNowSource([&now] { return now; });
    StartServer();
    CreatePlayer();
    m_backend.SetServerTimeOffset(60000);
    Queue(GadgetRequest(), "ahead");
    ASSERT_TRUE(RunUntilCalls(1));
    m_backend.SetServerTimeOffset(0);
    Queue(GadgetRequest("x"), "behind");
    ASSERT_TRUE(RunUntilCalls(2));

    Queue(GadgetRequest(), "zero", 0);
    EXPECT_EQ(CallLog().back(), "zero:cache");
    ASSERT_TRUE(RunUntilCalls(4));
    EXPECT_EQ(CallLog().back(), "zero:finished");
    EXPECT_EQ(Seen("/gadgets"), 2u);
}

TEST_F(ServerTest, AnswerTimeSetsTheServerOffsetExactly) {
    int64_t now = Platform::Clock::NowMillis();
    Platform::Clock::SetNowSource([&now] { return now; });
    m_backend.SetServerTimeOffset(3600000);
    StartServer();
    CreatePlayer();
    int64_t offset = m_server->GetUTCOffset();
    // The back end's clock is the real one plus an hour; the device's is frozen at `now`.
    EXPECT_NEAR(static_cast<double>(offset), 3600000.0, 60000.0);
    EXPECT_EQ(m_server->GetServerAdjustedEpochTimeMills() - now, offset);

    // The offset goes out with each request queued afterwards.
    Queue(GadgetRequest(), "a");
    ASSERT_TRUE(RunUntilCalls(1));
    auto seen = m_backend.Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().Query("utc_offset"), std::to_string(offset));
}

// A back-end clock further than ten years off is no clock: the offset stays as
// the last sane answer set it, so answers are stamped with sane times and go
// stale as usual instead of staying fresh for ever.
TEST_F(ServerTest, AnswerTimesFarOffTheDeviceClockLeaveTheOffsetAsItWas) {
    int64_t now = Platform::Clock::NowMillis();
    Platform::Clock::SetNowSource([&now] { return now; });
    m_backend.SetServerTimeOffset(3600000);
    StartServer();
    CreatePlayer();
    int64_t sane = m_server->GetUTCOffset();
    constexpr int64_t YEAR_MS = 36525LL * 24 * 3600 * 1000 / 100;
    struct Case {
        const char* name;
        int64_t backEndOffset;  // the back end's clock minus the real one
    };
    const Case cases[] = {
        {"most positive time", INT64_MAX},
        {"most negative time", INT64_MIN},
        {"eleven years ahead", 11 * YEAR_MS},
        {"eleven years behind", -11 * YEAR_MS},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backend.SetServerTimeOffset(c.backEndOffset);
        m_calls.clear();
        Request request = GadgetRequest("t" + std::to_string(++n));
        Queue(request, "hostile");
        ASSERT_TRUE(RunUntilCalls(1));
        ASSERT_EQ(CallLog().back(), "hostile:finished");
        EXPECT_EQ(m_server->GetUTCOffset(), sane);
        EXPECT_EQ(m_calls.back().handler->GetCreationTime(), now + sane);
        // Two hours later an answer with a one-hour time-out is stale.
        now += 2 * 3600 * 1000;
        m_backend.SetServerTimeOffset(3600000);
        Queue(request, "later", 3600 * 1000);
        EXPECT_EQ(CallLog().at(1), "later:cache");
        ASSERT_TRUE(RunUntilCalls(3));
        // That answer's sane time set the offset for the moved device clock.
        sane = m_server->GetUTCOffset();
    }
    // Nine years off is still taken.
    m_backend.SetServerTimeOffset(9 * YEAR_MS);
    Queue(GadgetRequest("nine"), "nine");
    ASSERT_TRUE(RunUntil([&] { return CallLog().back() == "nine:finished"; }));
    EXPECT_NEAR(static_cast<double>(m_server->GetUTCOffset()), static_cast<double>(9 * YEAR_MS), 3.0 * 24 * 3600 * 1000);
}

TEST_F(ServerTest, OfflineItemsWaitAndGoOutAtTheFirstCheckWithAConnection) {
    StartServer();
    CreatePlayer();
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    std::string key = Queue(GadgetRequest(), "a");
    driver.RunFor(2.0);
    EXPECT_FALSE(m_server->HasInternet());
    EXPECT_EQ(StatusOf(key), QueueStatus::NEW_REQUEST);
    EXPECT_EQ(m_backend.RequestCount(), 0u);
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaCarrier);
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_THAT(CallLog(), ElementsAre("a:finished"));
}

TEST_F(ServerTest, ACheckThatFindsOnlyEndedItemsEmptiesTheMap) {
    StartServer();
    CreatePlayer();
    Queue(GadgetRequest(), "a");
    m_backend.Script(TestSupport::ScriptedAnswer::Status("GET", "/gadgets/x", 404));
    Queue(GadgetRequest("x"), "b");
    ASSERT_TRUE(RunUntilCalls(2));
    EXPECT_GE(m_server->GetRequestQueue().Size(), 2u);
    for (const auto& item : m_server->GetRequestQueue().Items())
        EXPECT_FALSE(SVServer::Server::IsActive(item->status));
    m_server->CheckQueue();
    EXPECT_EQ(m_server->GetRequestQueue().Size(), 0u);
}

TEST_F(ServerTest, ArgumentsThatCannotBeEncodedFailAtOnceInsteadOfSharingAnEmptyKey) {
    StartServer();
    CreatePlayer();
    JsonTable bad{{"when", JsonValue(SVCore::Utils::JsonUnsupported{"enum"})}};
    std::string k1 = Queue(GadgetRequest("", bad), "a");
    std::string k2 = Queue(GadgetRequest("x", bad), "b");
    EXPECT_EQ(k1, "");
    EXPECT_EQ(k2, "");
    ASSERT_THAT(CallLog(), ElementsAre("a:error", "b:error"));
    EXPECT_EQ(m_calls[0].Code(), Server::NO_CODE_RETURNED);
    EXPECT_EQ(StatusOf(""), std::nullopt);
    driver.RunFor(1.0);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(m_backend.RequestCount(), 0u);
}

TEST_F(ServerTest, ACallbackThatThrowsIsLoggedAndTheOthersStillRun) {
    StartServer();
    CreatePlayer();
    m_server->QueueRequest(
        GadgetRequest(), "", nullptr, [](const ResponseHandlerPtr&) { throw std::runtime_error("requester fault"); },
        nullptr, 0, -1.0f);
    Queue(GadgetRequest(), "b");
    ASSERT_TRUE(RunUntilCalls(1));
    EXPECT_THAT(CallLog(), ElementsAre("b:finished"));

    // The queue goes on.
    Queue(GadgetRequest("x"), "c");
    ASSERT_TRUE(RunUntilCalls(2));
}

TEST_F(ServerTest, CancellingAGroupDropsAMarkedItemAndIgnoresItsAnswer) {
    StartServer();
    CreatePlayer();
    std::string key = Queue(GadgetRequest(), "a", 0, -1.0f, "shop");
    Queue(GadgetRequest("x"), "b", 0, -1.0f, "shop");
    m_server->MarkRequestAsTrashable(key, true);
    m_server->CancelGroupRequest("shop");
    EXPECT_EQ(StatusOf(key), QueueStatus::CANCELED);
    driver.RunFor(1.0);
    // The unmarked item went out without requesters; the cancelled one never did.
    ASSERT_TRUE(m_backend.WaitForRequests(1, std::chrono::seconds(5)));
    ASSERT_TRUE(RunUntil([&] { return !SVServer::Server::IsActive(*StatusOf(m_server->GetRequestQueue().Keys().back())); }));
    EXPECT_EQ(Seen("/gadgets"), 0u);
    EXPECT_EQ(Seen("/gadgets/x"), 1u);
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(ServerTest, PauseWritesTheCacheFileAndChecksTheQueueOnceAndResumeDoesNothing) {
    StartServer();
    CreatePlayer();
    Request saved = GadgetRequest();
    saved.cacheToDisk = true;
    Queue(saved, "a");
    ASSERT_TRUE(RunUntilCalls(1));
    Queue(GadgetRequest("x"), "b");
    std::size_t before = m_backend.RequestCount();
    std::filesystem::path file = std::filesystem::path(Platform::DataRoot::PersistentDataPath()) /
                                 (std::string(SVServer::Server::ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP) + "1");
    std::filesystem::remove(file);  // whatever the start wrote

    m_server->DoOnApplicationPause(true);
    // Sent inside the call, not at the next tick.
    EXPECT_TRUE(m_backend.WaitForRequests(before + 1, std::chrono::seconds(5)));
    EXPECT_EQ(StatusOf(m_server->GetRequestQueue().Keys().back()), QueueStatus::IN_PROGRESS);
    // The cache file was written inside the call.
    EXPECT_TRUE(std::filesystem::exists(file)) << file;

    // Resume does nothing.
    std::size_t after = m_backend.RequestCount();
    Queue(GadgetRequest("y"), "c");
    m_server->DoOnApplicationPause(false);
    EXPECT_EQ(m_backend.RequestCount(), after);

    // The next run answers the request kept for the disk from that file, without traffic.
    m_server.reset();
    Restart();
    StartServer();
    m_calls.clear();
    m_backend.ClearRequests();
    Queue(saved, "next run", 24LL * 3600 * 1000);
    ASSERT_THAT(CallLog(), ElementsAre("next run:finished"));
    EXPECT_EQ(m_calls[0].handler->GetHitFromIndex<Gadget>(0)->name, "one");
    driver.RunFor(1.0);
    PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(Seen("/gadgets"), 0u);
}

TEST_F(ServerTest, VersionsCompareAsDottedNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.2.10", "1.2.9", 1}, {"1.2", "1.2.0", 0}, {"1.10", "1.9.9", 1}, {"0.9", "1.0", -1}, {"2", "10", -1},
        {"1.1.3.2185", "1.1.3.2185", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int r = Server::CompareVersions(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST_F(ServerTest, FirstStartIsANewInstallationThatRecordsItsVersion) {
    StartServer();
    EXPECT_TRUE(m_server->IsNewInstallation());
    EXPECT_TRUE(m_server->IsNewVersion());
    Platform::KeyValueStore& store = Platform::KeyValueStore::Default();
    EXPECT_EQ(store.GetString(Server::INSTALLED_ON_VERSION_KEY), SVCore::Application::GetApplicationVersion());
    EXPECT_EQ(store.GetInt(Server::CURRENT_ENVIRONMENT_KEY), 3);
    EXPECT_TRUE(m_server->IsCurrentEnvironmentLive());
    EXPECT_FALSE(m_server->GetAuthPlayer().authInstallId().empty());

    // The next start with the same version is neither new.
    CreatePlayer();
    m_server.reset();
    Restart();
    StartServer();
    EXPECT_FALSE(m_server->IsNewInstallation());
    EXPECT_FALSE(m_server->IsNewVersion());
    EXPECT_FALSE(m_server->GetAuthPlayer().authPlayerId().empty());

    // An upgrade is a new version but no new installation, and keeps the first version.
    m_server.reset();
    Restart();
    std::string first = SVCore::Application::GetApplicationVersion();
    SVCore::Application::SetApplicationVersion("9.0.0.1");
    StartServer();
    EXPECT_FALSE(m_server->IsNewInstallation());
    EXPECT_TRUE(m_server->IsNewVersion());
    EXPECT_EQ(Platform::KeyValueStore::Default().GetString(Server::INSTALLED_ON_VERSION_KEY), first);
    EXPECT_EQ(m_server->GetAuthPlayer().authGameEditionVersion(), "9.0.0.1");
}

}  // namespace
}  // namespace QueueTest

namespace QueueTest {
namespace {

TEST_F(ServerTest, RequestsKeptForTheDiskAreHandedToTheCacheUntilAnswered) {
    StartServer();
    CreatePlayer();
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    Request kept = GadgetRequest("kept");
    kept.retryRequestFromDisk = true;
    Queue(kept, "a");
    Queue(GadgetRequest("plain"), "b");
    std::vector<Request> saved = m_server->GetRequestsToSave();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].uriObject, "kept");

    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    ASSERT_TRUE(RunUntilCalls(2));
    EXPECT_TRUE(m_server->GetRequestsToSave().empty()) << "answered requests are not kept";

    // A request read back from the cache file goes out with callbacks that do nothing.
    Request back = GadgetRequest("back");
    back.retryRequestFromDisk = true;
    EXPECT_TRUE(m_server->QueueSavedRequest(back));
    ASSERT_TRUE(RunUntil([&] { return Seen("/gadgets/back") == 1; }));
    EXPECT_EQ(m_calls.size(), 2u);
}

TEST_F(ServerTest, SavedRequestsAreNotTakenBeforeAPlayerExists) {
    StartServer();
    Request back = GadgetRequest("back");
    back.retryRequestFromDisk = true;
    EXPECT_FALSE(m_server->QueueSavedRequest(back));
    EXPECT_TRUE(m_server->GetRequestsToSave().empty());
}

}  // namespace
}  // namespace QueueTest

namespace QueueTest {
namespace {

TEST_F(ServerTest, TheDiffListHoldsThePackagedVersionsNewerThanTheSavedOneInFileOrder) {
    std::filesystem::path root = Dir().File("assets");
    std::filesystem::create_directories(root / "Configs/Diffs");
    std::ofstream(root / "Configs/Diffs/DiffVersions.txt") << "1.0\n1.2\n\nnot a version\n1.10\r\n0.9\n1.1.0.5\n";
    Engine::Resources::SetRoot(root);
    EXPECT_THAT(Server::ReadDiffVersions("1.1"), ElementsAre("1.2", "1.10", "1.1.0.5"));
    EXPECT_THAT(Server::ReadDiffVersions("2.0"), ::testing::IsEmpty());
    Engine::Resources::SetRoot({});
}

}  // namespace
}  // namespace QueueTest
