#pragma once
// Fixture of tests that go through the facade's server access: a fresh
// service layer, the loopback back end on 127.0.0.1 serving the fixture files
// as the back end of every environment, the back-end client built as the
// start-up sequence builds it (ServerModule) and registered with the facade,
// and a player created through the queue.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/client/server.h"
#include "backend/client/server_module.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/service_fixture.h"

namespace TestSupport {

// Starts the loopback back end and makes it the back end of every
// environment; false when it cannot start or its address does not parse.
bool StartAsEveryBackEnd(LoopbackBackend& backend);

class BackendClientTest : public ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The queue of the registered client.
    SVServer::Server::Server& Client() { return m_module->GetServer(); }
    // Steps frames (1 ms apart in wall time) until the condition holds; false on time-out.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The back end's requests on `path` ("/games-settings"), in order.
    std::vector<BackendRequest> SeenOn(const std::string& path) const;
    // The item queued for `endpoint`, or none.
    const SVServer::Server::QueueItem* Queued(const std::string& endpoint);
    // The "args" the back end received in the signed request data; none without.
    static SVCore::Utils::JsonValue ArgsOf(const BackendRequest& request);
    // Runs before the client is built: a test may register record types or
    // point the packaged resources elsewhere here.
    virtual void PrepareClient() {}

    LoopbackBackend m_backend;
    std::unique_ptr<SVServer::ServerModule> m_module;

private:
    void CreatePlayer();
};

}  // namespace TestSupport
