// A backlog larger than one check's sends, against the loopback back end:
// it goes out over several checks in queue order, every item once, and an
// item sent again waits its turn behind the items that were waiting before it.

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "backend/queue/queue_item.h"
#include "backend/queue/queue_observer.h"
#include "tests/backend/client/server_test_support.h"

namespace QueueTest {
namespace {

using SVServer::Server::IQueueObserver;
using SVServer::Server::QueueItem;
using TestSupport::BackendRequest;

constexpr std::size_t BOUND = Server::MAX_SENDS_PER_CHECK;

// Object ids of the items in the order they were sent.
class SendLog : public IQueueObserver {
public:
    void OnRequestSent(const QueueItem& item) override { sent.push_back(item.request.uriObject.value_or("")); }
    void OnAnswerReceived(const QueueItem&, const HTTP::Request&) override {}
    void OnRequestFailed(const QueueItem&, const JsonTable&) override {}
    void OnRequestFinished(const QueueItem&) override {}

    std::vector<std::string> sent;
};

class ServerBacklogTest : public ServerTest {
protected:
    static std::string Id(std::size_t i) {
        std::string digits = std::to_string(i);
        return "g" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
    }
    static std::vector<std::string> Ids(std::size_t from, std::size_t to) {
        std::vector<std::string> ids;
        for (std::size_t i = from; i < to; ++i) ids.push_back(Id(i));
        return ids;
    }
    // A started server with a player, watched by the log, and `n` different requests waiting.
    void QueueBacklog(std::size_t n) {
        StartServer();
        CreatePlayer();
        m_server->SetObserver(&m_log);
        for (std::size_t i = 0; i < n; ++i) ASSERT_FALSE(Queue(GadgetRequest(Id(i)), Id(i)).empty());
    }
    // How often the back end saw each path; every request it saw must be sound.
    std::map<std::string, int> SeenByPath() const {
        std::map<std::string, int> seen;
        for (const BackendRequest& r : m_backend.Requests()) {
            ++seen[r.path];
            EXPECT_TRUE(r.violations.empty()) << r.path << ": " << r.violations.front();
            EXPECT_EQ(r.signature, BackendRequest::Signature::Valid) << r.path << ": " << r.signatureError;
        }
        return seen;
    }

    // Outlives the server (the fixture's TearDown destroys it first).
    SendLog m_log;
};

TEST_F(ServerBacklogTest, ABacklogGoesOutOverSeveralChecksInOrderEachItemOnce) {
    const std::size_t n = 2 * BOUND + 37;
    QueueBacklog(n);

    // Checks by hand with no frame between them, so no answer comes back meanwhile.
    m_server->CheckQueue();
    EXPECT_EQ(m_log.sent.size(), BOUND);
    m_server->CheckQueue();
    EXPECT_EQ(m_log.sent.size(), 2 * BOUND);
    m_server->CheckQueue();
    EXPECT_EQ(m_log.sent.size(), n);
    m_server->CheckQueue();
    EXPECT_EQ(m_log.sent.size(), n) << "nothing is left waiting, nothing goes out twice";
    EXPECT_EQ(m_log.sent, Ids(0, n));

    ASSERT_TRUE(RunUntilCalls(n));
    std::map<std::string, int> calls;
    for (const Call& c : m_calls) {
        EXPECT_EQ(c.what, "finished") << c.who;
        ++calls[c.who];
    }
    EXPECT_EQ(calls.size(), n);
    for (const auto& [who, count] : calls) EXPECT_EQ(count, 1) << who;
    std::map<std::string, int> seen = SeenByPath();
    EXPECT_EQ(seen.size(), n);
    for (const std::string& id : Ids(0, n)) EXPECT_EQ(seen["/gadgets/" + id], 1) << id;
}

TEST_F(ServerBacklogTest, AnItemSentAgainWaitsBehindTheItemsThatWereWaitingBeforeIt) {
    const std::size_t n = BOUND + 30;
    // 421: the back end sends the client to the next environment (the same
    // loopback), and the item is sent again.
    m_backend.Script(TestSupport::ScriptedAnswer::Status("GET", "/gadgets/" + Id(0), 421));
    QueueBacklog(n);

    m_server->CheckQueue();
    ASSERT_EQ(m_log.sent, Ids(0, BOUND));
    ASSERT_TRUE(RunUntilCalls(n));

    // Whichever check found the first item waiting again, the rest of the
    // backlog went out before it.
    std::vector<std::string> expected = Ids(0, n);
    expected.push_back(Id(0));
    EXPECT_EQ(m_log.sent, expected);
    std::map<std::string, int> seen = SeenByPath();
    EXPECT_EQ(seen["/gadgets/" + Id(0)], 2);
    for (const std::string& id : Ids(1, n)) EXPECT_EQ(seen["/gadgets/" + id], 1) << id;
}

}  // namespace
}  // namespace QueueTest
