// Requests kept for later starts (retryRequestFromDisk: consent updates,
// analytics batches) across restarts against the loopback back end: an error
// answer keeps them in the cache file, a later start sends them again, and
// once they are older than the bound an error answer drops them with a
// logged error.

#include <gmock/gmock.h>

#include <string>

#include "backend/cache/cache_serializer.h"
#include "engine/log.h"
#include "platform/clock.h"
#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/backend/client/server_test_support.h"

namespace QueueTest {
namespace {

using SVServer::Server::ServerCache;
using TestSupport::ScriptedAnswer;

constexpr int64_t DAY_MS = 24LL * 3600 * 1000;

class SavedRequestsTest : public ServerTest {
protected:
    // The saved requests of the cache file the last write made.
    std::vector<Request> SavedRequestsInFile() const {
        auto bytes = Platform::FileSystem::ReadFile(Platform::FileSystem::Join(
            Platform::DataRoot::PersistentDataPath(),
            std::string(ServerCache::SAVE_CACHE_SERIALIZED_COMPRESSED_GZIP) + "1"));
        if (!bytes) return {};
        ServerCache reader;
        auto content = ServerCache::CacheSerializer::ReadFramed(*bytes, reader);
        std::vector<Request> out;
        if (content)
            for (auto& [key, request] : content->localCache) out.push_back(request);
        return out;
    }

    static Request Consent(const std::string& id) {
        Request r = GadgetRequest(id);
        r.method = "PUT";
        r.retryRequestFromDisk = true;
        return r;
    }

    // Ends the run as a phone does (the pause writes the cache file) and starts the next one.
    void NextStart() {
        m_server->DoOnApplicationPause(true);
        m_server.reset();
        Restart();
        m_calls.clear();
        m_backend.ClearRequests();
        StartServer();
    }
};

// Each error answer keeps the request; the next start sends it again, and its
// success there takes it out of the file.
TEST_F(SavedRequestsTest, AnErrorAnswerKeepsTheRequestForTheNextStart) {
    StartServer();
    CreatePlayer();
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    ScriptedAnswer envelope500 = ScriptedAnswer::Status("PUT", "/gadgets/envelope", 500);
    envelope500.httpStatus = 200;
    const std::vector<Case> cases = {
        {"HTTP 500", ScriptedAnswer::RawBody("PUT", "/gadgets/http", 500, "Internal Server Error")},
        {"non-JSON 200", ScriptedAnswer::RawBody("PUT", "/gadgets/html", 200, "<html>busy</html>")},
        {"envelope 500", envelope500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = c.answer.path.substr(9);
        m_backend.Script(c.answer);
        Queue(Consent(id), c.name);
        ASSERT_TRUE(RunUntilCalls(1));
        EXPECT_EQ(CallLog().back(), std::string(c.name) + ":error");
        // Later checks empty the queue map; the request stays saved.
        PumpFor(std::chrono::milliseconds(1200));
        ASSERT_EQ(m_server->GetRequestsToSave().size(), 1u);

        NextStart();
        ASSERT_TRUE(RunUntil([&] { return Seen("/gadgets/" + id) == 1; }));
        EXPECT_EQ(m_backend.Requests().back().httpStatus, 200);
        ASSERT_TRUE(RunUntil([&] { return m_server->GetRequestsToSave().empty(); }));
        m_server->WriteOutCache(false);
        EXPECT_TRUE(SavedRequestsInFile().empty());
    }
}

// Refused at every start: kept while younger than the bound, then dropped with an error.
TEST_F(SavedRequestsTest, ARequestStillRefusedAfterTheBoundIsDroppedWithAnError) {
    int64_t now = Platform::Clock::NowMillis();
    Platform::Clock::SetNowSource([&now] { return now; });
    StartServer();
    CreatePlayer();
    m_backend.Script(ScriptedAnswer::Status("PUT", "/gadgets/refused", 500, 0));
    Queue(Consent("refused"), "first");
    ASSERT_TRUE(RunUntilCalls(1));

    now += 6 * DAY_MS;
    NextStart();
    ASSERT_TRUE(RunUntil([&] { return Seen("/gadgets/refused") == 1; }));
    PumpFor(std::chrono::milliseconds(600));
    EXPECT_EQ(m_server->GetRequestsToSave().size(), 1u) << "younger than the bound: kept";

    now += 2 * DAY_MS;
    NextStart();
    Engine::LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return Seen("/gadgets/refused") == 1; }));
    PumpFor(std::chrono::milliseconds(600));
    EXPECT_TRUE(m_server->GetRequestsToSave().empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "gadgets/refused")) << "the drop is logged as an error";
    m_server->WriteOutCache(false);
    EXPECT_TRUE(SavedRequestsInFile().empty());

    NextStart();
    PumpFor(std::chrono::milliseconds(1200));
    EXPECT_EQ(Seen("/gadgets/refused"), 0u);
}

}  // namespace
}  // namespace QueueTest
