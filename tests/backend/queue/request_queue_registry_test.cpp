// The request builders' way to the queue: the queue of the client the facade
// has registered, none for a client that is alive but not registered, and
// none once the registered one took its queue out.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backend/queue/request_queue_interface.h"
#include "backend/queue/request_queue_registry.h"
#include "core/facade/kestrun.h"
#include "core/facade/module_interfaces.h"
#include "tests/support/frame_driver.h"

namespace {

using SVServer::Server::IRequestQueue;
using SVServer::Server::RequestQueueRegistry;

class Module : public SVCore::IServerModule {
public:
    bool GetHasAuthPlayer() const override { return false; }
    std::string GetPlayerID() const override { return {}; }
    std::string GetInstallID() const override { return {}; }
    bool GetIsLiveEnvironment() const override { return true; }
    std::optional<std::string> GetClientABGroupIDFromTestID(const std::string&) const override { return {}; }
    void WriteOutCache() override {}
    void DoOnApplicationPause(bool) override {}
    void DoOnApplicationQuit() override {}
};

class Queue : public IRequestQueue {
public:
    std::string QueueRequest(SVServer::Server::Request, std::string, SVServer::Server::ErrorCallback,
                             SVServer::Server::ResponseCallback, SVServer::Server::ResponseCallback, int64_t,
                             float) override {
        return "queued";
    }
};

class RequestQueueRegistryTest : public TestSupport::EngineTest {};

TEST_F(RequestQueueRegistryTest, AnswersTheQueueOfTheClientTheFacadeRegistered) {
    Module registered, other;
    Queue registeredQueue, otherQueue;
    RequestQueueRegistry::Add(other, otherQueue);
    EXPECT_EQ(RequestQueueRegistry::ForRegisteredClient(), nullptr) << "no client registered with the facade";

    RequestQueueRegistry::Add(registered, registeredQueue);
    SVCore::Kestrun::InitialiseServerKestrun(&registered);
    EXPECT_EQ(RequestQueueRegistry::ForRegisteredClient(), &registeredQueue);

    // Entering again replaces the module's entry; taking it out leaves none.
    RequestQueueRegistry::Add(registered, otherQueue);
    EXPECT_EQ(RequestQueueRegistry::ForRegisteredClient(), &otherQueue);
    RequestQueueRegistry::Remove(registered);
    EXPECT_EQ(RequestQueueRegistry::ForRegisteredClient(), nullptr);
    RequestQueueRegistry::Remove(other);
}

}  // namespace
