// The back-end client as a module of the start-up sequence: built by the
// bootstrap, registered with the facade, told of pause and quit, and the
// request services' door (ServerAccess::AddRequest).

#include <gmock/gmock.h>

#include "tests/backend/client/server_test_support.h"

#include <nlohmann/json.hpp>

#include "backend/client/server_access.h"
#include "backend/client/server_module.h"
#include "backend/events/server_events.h"
#include "backend/client/backend_component_types.h"
#include "backend/model/server_object_factory.h"
#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/facade/kestrun.h"
#include "engine/component_registry.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "tests/support/boot_scene.h"

namespace QueueTest {
namespace {

using SVCore::Bootstrap;
using SVCore::Kestrun;

class ServerModuleTest : public ServerTest {
protected:
    void Boot() {
        SVCore::RegisterCoreComponentTypes();
        SVServer::ServerModule::InstallInBootstrap();
        Engine::SceneManager::LoadSceneFromJson("Boot", TestSupport::BootScene());
    }
    // The queue of the module the bootstrap built.
    Server& BootServer() { return *SVServer::ServerAccess::GetServer(); }

    void CreatePlayerThroughFacade() {
        Request create;
        create.method = "POST";
        create.endpoint = "users";
        create.forceDoRequest = true;
        create.unAuthPayload = JsonTable{{"locale", "en"}, {"vendor_id", "v1"}};
        bool done = false;
        SVServer::ServerAccess::AddRequest(create, "", nullptr, [&](const ResponseHandlerPtr& h) {
            BootServer().SaveNewPlayerCreatedAuthDetails(h);
            done = true;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }));
        m_backend.ClearRequests();
    }
};

TEST_F(ServerModuleTest, TheBootstrapBuildsTheClientAndTheFacadeAnswersForIt) {
    EXPECT_EQ(Kestrun::Server(), nullptr);
    EXPECT_EQ(SVServer::ServerAccess::AddRequest(GadgetRequest(), "", nullptr, nullptr), "") << "no client yet";
    Boot();
    Bootstrap* boot = Bootstrap::Instance();
    ASSERT_NE(boot, nullptr);
    EXPECT_THAT(boot->StartedModules(), ::testing::Contains("Server"));
    ASSERT_NE(Kestrun::Server(), nullptr);
    ASSERT_NE(SVServer::ServerAccess::GetServer(), nullptr);
    EXPECT_FALSE(Kestrun::Server()->GetHasAuthPlayer());
    EXPECT_EQ(Kestrun::Server()->GetPlayerID(), "");
    EXPECT_FALSE(Kestrun::Server()->GetInstallID().empty());
    EXPECT_TRUE(Kestrun::Server()->GetIsLiveEnvironment());
    EXPECT_EQ(Kestrun::Server()->GetClientABGroupIDFromTestID("unknown"), std::nullopt);

    CreatePlayerThroughFacade();
    EXPECT_TRUE(Kestrun::Server()->GetHasAuthPlayer());
    EXPECT_EQ(Kestrun::Server()->GetPlayerID(), BootServer().GetAuthPlayer().authPlayerId());
    bool got = false;
    SVServer::ServerAccess::AddRequest(GadgetRequest(), "", nullptr, [&](const ResponseHandlerPtr&) { got = true; });
    ASSERT_TRUE(RunUntil([&] { return got; }));

    // Once the engine is gone, so is the client; the access answers "missing".
    Engine::Runtime::Reset();
    EXPECT_FALSE(Kestrun::Server()->GetHasAuthPlayer());
    EXPECT_EQ(Kestrun::Server()->GetInstallID(), "");
    EXPECT_EQ(SVServer::ServerAccess::GetServer(), nullptr);
}

TEST_F(ServerModuleTest, ThePauseFanOutChecksTheQueueOnceAndResumeDoesNot) {
    Boot();
    CreatePlayerThroughFacade();
    SVServer::ServerAccess::AddRequest(GadgetRequest(), "", nullptr, nullptr);
    Engine::Runtime::Instance().Pause(true);
    EXPECT_TRUE(m_backend.WaitForRequests(1, std::chrono::seconds(5))) << "sent inside the pause";

    SVServer::ServerAccess::AddRequest(GadgetRequest("x"), "", nullptr, nullptr);
    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    EXPECT_FALSE(m_backend.WaitForRequests(2, std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace QueueTest

namespace QueueTest {
namespace {

// A consent module that counts the consent records of player answers.
class ConsentModule : public SVCore::IGDPRManager {
public:
    void CheckGPDR() override {}
    void DoOnApplicationPause(bool) override {}
    void SetConsentRecord(const std::shared_ptr<SVServer::Requests::GDPRConsentRecord>&) override { ++records; }
    int records = 0;
};

TEST_F(ServerModuleTest, TheConsentModuleRegisteredBeforeStartUpHearsOfEachPlayerAnswer) {
    ConsentModule consent;
    int gotPlayers = 0;
    SVServer::Events::ServerEvents::GotPlayer.Subscribe([&](const auto&) { ++gotPlayers; });
    auto boot = [&] {
        Kestrun::InitialiseGDPRKestrun(static_cast<SVCore::IGDPRManager*>(&consent));
        Boot();
    };
    boot();  // a first start creates the player: the creation answer reaches the consent module
    ASSERT_TRUE(RunUntil([&] { return consent.records == 1; }));
    EXPECT_TRUE(Kestrun::Server()->GetHasAuthPlayer());
    Engine::Runtime::Instance().Pause(true);

    Restart();
    SVServer::Events::ServerEvents::GotPlayer.Subscribe([&](const auto&) { ++gotPlayers; });
    consent.records = 0;
    boot();  // the next start fetches the player; its answer reaches the consent module
    ASSERT_TRUE(RunUntil([&] { return gotPlayers == 1; }));
    EXPECT_EQ(consent.records, 1);
}

TEST_F(ServerModuleTest, ThePackagedBootSceneConfiguresTheClientWithTheGamesInterface) {
    Engine::Resources::SetRoot({});  // the packaged assets, whatever an earlier test pointed at
    SVCore::RegisterCoreComponentTypes();
    SVServer::RegisterBackendComponentTypes();
    SVServer::ServerModule::InstallInBootstrap();
    Engine::SceneManager::LoadSceneNow("Boot");
    ASSERT_NE(SVServer::ServerAccess::GetServer(), nullptr);
    // The game's interface registered its record types before the client's own.
    EXPECT_NE(SVServer::Server::ServerObjectFactory::CreateInstance("vantrel_level"), nullptr);
}

}  // namespace
}  // namespace QueueTest
