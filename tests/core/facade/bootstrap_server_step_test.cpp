// The back-end client's place in the start-up sequence and in the pause and
// quit fan-outs, with a recording stand-in built by the installed factory.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bootstrap.h"
#include "core/core_component_types.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/facade/module_interfaces.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "tests/support/boot_scene.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Bootstrap;
using SVCore::Kestrun;

std::vector<std::string> g_log;

// Its fixed answers differ from what a missing client gives, such as "player-7" against an empty
// id, so the expectations can tell whether a call reached it.
class RecordingServer : public SVCore::IServerModule {
public:
    bool GetHasAuthPlayer() const override { return true; }
    std::string GetPlayerID() const override { return "player-7"; }
    std::string GetInstallID() const override { return "install-7"; }
    bool GetIsLiveEnvironment() const override { return false; }
    std::optional<std::string> GetClientABGroupIDFromTestID(const std::string& testID) const override {
        return testID == "t" ? std::optional<std::string>("B") : std::nullopt;
    }
    void WriteOutCache() override { g_log.push_back("server write"); }
    void DoOnApplicationPause(bool paused) override { g_log.push_back(paused ? "server pause" : "server resume"); }
    void DoOnApplicationQuit() override { g_log.push_back("server quit"); }
};

class BootstrapServerStepTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        SVCore::RegisterCoreComponentTypes();
        g_log.clear();
        // The high and low subscribers bracket the modules: a client entry has to land between the
        // two for the fan-out order to be right.
        SVCore::Events::CoreEvents::highPriorityOnApplicationPause.Subscribe(
            [](bool p) { g_log.push_back(p ? "high pause" : "high resume"); });
        SVCore::Events::CoreEvents::lowPriorityOnApplicationPause.Subscribe(
            [](bool p) { g_log.push_back(p ? "low pause" : "low resume"); });
        SVCore::Events::CoreEvents::highPriorityOnApplicationQuit.Subscribe([] { g_log.push_back("high quit"); });
        SVCore::Events::CoreEvents::lowPriorityOnApplicationQuit.Subscribe([] { g_log.push_back("low quit"); });
    }

    // Start-up runs inside the scene load, so its results can be checked straight after this call
    // without stepping a frame. A factory has to be installed before it.
    static void Boot() { Engine::SceneManager::LoadSceneFromJson("Boot", TestSupport::BootScene()); }
};

TEST_F(BootstrapServerStepTest, WithoutAFactoryThereIsNoClientAndTheFanOutsSkipIt) {
    Boot();
    EXPECT_EQ(Kestrun::Server(), nullptr);
    Engine::Runtime::Instance().Pause(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"high pause", "low pause"}));
}

TEST_F(BootstrapServerStepTest, TheClientIsBuiltAfterTheCoreAndToldOfPauseResumeAndQuitInItsPlace) {
    int built = 0;
    Engine::Component* givenInterface = nullptr;
    bool coreWasUp = false;
    Bootstrap::SetServerModuleFactory([&](Engine::Component* serverInterface) {
        ++built;
        givenInterface = serverInterface;
        // Sampled inside the factory because after Boot the core is up whatever the order was.
        coreWasUp = Kestrun::Core() != nullptr;
        return std::make_unique<RecordingServer>();
    });
    Boot();
    EXPECT_EQ(built, 1);
    EXPECT_TRUE(coreWasUp);
    EXPECT_EQ(givenInterface, nullptr) << "the boot scene names no server interface";
    const auto& modules = Bootstrap::Instance()->StartedModules();
    auto core = std::find(modules.begin(), modules.end(), "CoreAccess");
    auto server = std::find(modules.begin(), modules.end(), "Server");
    ASSERT_NE(server, modules.end());
    // A missing "CoreAccess" fails here too: core would then be the end iterator, which is not
    // less than the server's position.
    EXPECT_LT(core, server);

    ASSERT_NE(Kestrun::Server(), nullptr);
    EXPECT_TRUE(Kestrun::Server()->GetHasAuthPlayer());
    EXPECT_EQ(Kestrun::Server()->GetPlayerID(), "player-7");
    EXPECT_EQ(Kestrun::Server()->GetInstallID(), "install-7");
    EXPECT_FALSE(Kestrun::Server()->GetIsLiveEnvironment());
    EXPECT_EQ(Kestrun::Server()->GetClientABGroupIDFromTestID("t"), "B");
    Kestrun::Server()->WriteOutCache();

    Engine::Runtime::Instance().Pause(true);
    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    // The first entry comes from the direct WriteOutCache call. Pause(true), Pause(false) and Quit
    // then add three entries each, with the client in the middle, and none of them adds another
    // "server write".
    EXPECT_EQ(g_log, (std::vector<std::string>{"server write", "high pause", "server pause", "low pause",
                                               "high resume", "server resume", "low resume", "high quit",
                                               "server quit", "low quit"}));

    // The facade reaches the client through a handle: gone with the bootstrap.
    Engine::Runtime::Reset();
    EXPECT_FALSE(Kestrun::Server()->GetHasAuthPlayer());
    EXPECT_EQ(Kestrun::Server()->GetPlayerID(), "");
}

}  // namespace
