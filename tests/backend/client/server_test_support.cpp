/*
 * Runs a request queue against an HTTP back end on the loopback interface and records what comes
 * back. SetUp starts the back end and points every server address at it, and only then does
 * StartServer build the server under test. Requests queued through Queue append each callback to
 * one call log, and RunUntil steps frames until a condition on that log holds. StartServer has to
 * come before CreatePlayer, Queue and StatusOf, since all three dereference the server.
 */
#include "tests/backend/client/server_test_support.h"

#include "backend/http/server_address.h"
#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "tests/support/loopback/loopback_client.h"

namespace QueueTest {

// Returns 0 when the error table has no code, so a missing code and a code of 0 look alike to the
// caller. A value that isn't stored as an int is read as a long and narrowed.
int Call::Code() const {
    const JsonValue* code = error.Find("code");
    if (!code) return 0;
    return code->IsInt() ? code->AsInt() : static_cast<int>(code->AsLong());
}

void ServerTest::SetUp() {
    TestSupport::ServiceTest::SetUp();
    ASSERT_TRUE(m_backend.Start());
    m_backend.SetFixture("gadgets", R"({"hits":{"g1":{"object_id":"g1","object_type":"gadget","updated_on":1,
                                          "name":"one"}},"order":["g1"],"helper_objects":{}})");
    std::optional<SVServer::ServerAddress> address = SVServer::ServerAddress::Parse(m_backend.BaseUri());
    ASSERT_TRUE(address);
    SVServer::ServerAddressSettings::SetAll(*address);
    SVServer::Server::ServerObjectFactory::RegisterType<Gadget>("gadget");
}

void ServerTest::Restart() {
    TestSupport::ServiceTest::Restart();
    SVServer::Server::ServerObjectFactory::RegisterType<Gadget>("gadget");
}

void ServerTest::TearDown() {
    // The server goes first, while the back end and the service layer it was started on still
    // exist.
    m_server.reset();
    m_backend.Stop();
    TestSupport::ServiceTest::TearDown();
}

void ServerTest::StartServer(SVServer::ServerInterface* delegate) {
    m_server = std::make_unique<Server>();
    m_server->Initialise(delegate);
}

void ServerTest::CreatePlayer() {
    Request create;
    create.method = "POST";
    create.endpoint = "users";
    create.forceDoRequest = true;
    create.unAuthPayload = JsonTable{{"locale", "en"}, {"vendor_id", "v1"}};
    bool done = false;
    m_server->QueueRequest(
        create, "", [&](const JsonTable& e) {
            const JsonValue* status = e.Find("status");
            ADD_FAILURE() << "creation failed: " << (status && status->IsString() ? std::string(status->AsString()) : "(no status)");
            done = true;
        },
        [&](const ResponseHandlerPtr& h) {
            // The identity is saved before done is set, so the player id is already there when the
            // wait below ends.
            m_server->SaveNewPlayerCreatedAuthDetails(h);
            done = true;
        },
        nullptr, 0, -1.0f);
    // Both callbacks set done, so a refused creation ends the wait at once instead of using up the
    // timeout. The callbacks hold references to locals of this method, which is why it waits here.
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_FALSE(m_server->GetAuthPlayer().authPlayerId().empty());
    // Drops the creation call from the record, so Seen counts only what the test itself sends.
    m_backend.ClearRequests();
}

Request ServerTest::GadgetRequest(const std::string& id, JsonTable args) {
    Request r;
    r.endpoint = "gadgets";
    if (!id.empty()) r.uriObject = id;
    // The common arguments every request service writes first.
    r.requestData.args.Set("limit", int32_t{1000});
    r.requestData.args.Set("sort_by", "new");
    // Written last, so a caller's argument replaces a common one: passing limit 5 sends 5, not
    // 1000.
    for (const auto& [k, v] : args) r.requestData.args.Set(k, v);
    return r;
}

std::string ServerTest::Queue(Request request, const std::string& who, int64_t cacheTimeout, float responseTimeout,
                              const std::string& group) {
    // The item's status is noted when its requester is called: a later check
    // may already have dropped the ended item from the queue.
    auto key = std::make_shared<std::string>();
    // The key is known only once QueueRequest has returned, after the callbacks were built, so
    // they share a string that is filled in afterwards.
    auto note = [this, key] {
        if (const auto* item = m_server->GetRequestQueue().Find(*key)) m_statusAtCall[*key] = (*item)->status;
    };
    *key = m_server->QueueRequest(
        std::move(request), group,
        [this, who, note](const JsonTable& e) {
            note();
            m_calls.push_back({who, "error", nullptr, e});
        },
        [this, who, note](const ResponseHandlerPtr& h) {
            note();
            m_calls.push_back({who, "finished", h, {}});
        },
        [this, who, note](const ResponseHandlerPtr& h) {
            note();
            m_calls.push_back({who, "cache", h, {}});
        },
        cacheTimeout, responseTimeout);
    return *key;
}

bool ServerTest::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return TestSupport::PumpFramesUntil(driver, condition, timeout);
}

// Compares whole paths: a request for /gadgets/g1 doesn't count towards /gadgets.
std::size_t ServerTest::Seen(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : m_backend.Requests())
        if (r.path == path) ++n;
    return n;
}

std::optional<QueueStatus> ServerTest::StatusOf(const std::string& key) const {
    if (const auto* item = m_server->GetRequestQueue().Find(key)) return (*item)->status;
    if (auto it = m_statusAtCall.find(key); it != m_statusAtCall.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> ServerTest::CallLog() const {
    std::vector<std::string> out;
    for (const Call& c : m_calls) out.push_back(c.who + ":" + c.what);
    return out;
}

}  // namespace QueueTest
