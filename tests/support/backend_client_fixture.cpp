/*
 * Connects a real back-end client to a loopback server and gives it a player before each test
 * starts. SetUp brings up the server, then the client module, then sends a user creation through
 * the request queue and waits for its answer. Tests step frames with RunUntil() and afterwards
 * inspect either what is still queued or what the server received.
 */
#include "tests/support/backend_client_fixture.h"

#include <optional>

#include "backend/http/server_address.h"
#include "backend/client/server_access.h"
#include "backend/cache/response_object_handler.h"
#include "core/facade/kestrun.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/loopback/loopback_client.h"

namespace TestSupport {

bool StartAsEveryBackEnd(LoopbackBackend& backend) {
    if (!backend.Start()) return false;
    const std::optional<SVServer::ServerAddress> address = SVServer::ServerAddress::Parse(backend.BaseUri());
    if (!address) return false;
    // All environments share the one address, so whichever the client selects, its requests reach
    // the loopback server.
    SVServer::ServerAddressSettings::SetAll(*address);
    return true;
}

void BackendClientTest::SetUp() {
    ServiceTest::SetUp();
    m_backend.SetFixturesDir(BackendFixturesDir());
    ASSERT_TRUE(StartAsEveryBackEnd(m_backend));
    // Placed after the server is up and before the module exists, so overrides can affect how the
    // client is built.
    PrepareClient();
    m_module = std::make_unique<SVServer::ServerModule>(nullptr);
    // The facade gets a raw pointer; ownership stays with m_module.
    SVCore::Kestrun::InitialiseServerKestrun(m_module.get());
    CreatePlayer();
}

void BackendClientTest::TearDown() {
    m_module.reset();
    m_backend.Stop();
    ServiceTest::TearDown();
}

void BackendClientTest::CreatePlayer() {
    SVServer::Server::Request create;
    create.method = "POST";
    create.endpoint = "users";
    create.forceDoRequest = true;
    create.unAuthPayload = SVCore::Utils::JsonTable{{"locale", "en"}, {"vendor_id", "v1"}};
    // Either callback ends the wait, but only the second saves a player. The empty-id check
    // further down therefore fails the set-up when the first one was called.
    bool done = false;
    SVServer::ServerAccess::AddRequest(
        create, "", [&](const SVCore::Utils::JsonTable&) { done = true; },
        [&](const SVServer::Server::ResponseHandlerPtr& handler) {
            Client().SaveNewPlayerCreatedAuthDetails(handler);
            done = true;
        });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    ASSERT_FALSE(Client().GetAuthPlayer().authPlayerId().empty());
    // Drops the user creation from the record, so tests count only their own requests.
    m_backend.ClearRequests();
}

bool BackendClientTest::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return PumpFramesUntil(driver, condition, timeout);
}

std::vector<BackendRequest> BackendClientTest::SeenOn(const std::string& path) const {
    std::vector<BackendRequest> out;
    for (const BackendRequest& request : m_backend.Requests())
        if (request.path == path) out.push_back(request);
    return out;
}

// Returns the first match when an endpoint is queued twice. The pointer does not keep the item
// alive, so read it before stepping more frames.
const SVServer::Server::QueueItem* BackendClientTest::Queued(const std::string& endpoint) {
    for (const auto& item : Client().GetRequestQueue().Items())
        if (item->request.endpoint == endpoint) return item.get();
    return nullptr;
}

// Returned by value because the decoded data is local. Data that is not a table and a table
// without "args" both give a default value.
SVCore::Utils::JsonValue BackendClientTest::ArgsOf(const BackendRequest& request) {
    const SVCore::Utils::JsonValue data = request.RequestData();
    const SVCore::Utils::JsonValue* args = data.IsTable() ? data.AsTable().Find("args") : nullptr;
    return args ? *args : SVCore::Utils::JsonValue();
}

}  // namespace TestSupport
