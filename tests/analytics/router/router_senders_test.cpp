// A real sender reaching the real router: the player handler, creating the
// player over the loopback back end, gives every provider the new player id.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "analytics/router/analytics_handler.h"
#include "backend/client/server_module.h"
#include "backend/http/server_address.h"
#include "core/device/device_settings_manager.h"
#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "tests/analytics/analytics_fixture.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"

namespace {

// Checks the path of a new player's id from the back end to the analytics providers. The test
// wires a router, a device settings component and a server module into the global Kestrun access
// points, starts the player handler and pumps frames until the id arrives. The loopback back end
// must be running before the module starts.
class RouterSendersTest : public AnalyticsTest::AnalyticsServiceTest {
protected:
    void SetUp() override {
        AnalyticsServiceTest::SetUp();
        // An ASSERT, so the test body does not run when the back end could not be started.
        ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(m_backend));
    }
    void TearDown() override {
        // The module goes before the back end it talks to, and the base fixture comes down last,
        // in reverse order of set-up.
        m_module.reset();
        m_backend.Stop();
        AnalyticsServiceTest::TearDown();
    }

    TestSupport::LoopbackBackend m_backend;
    std::unique_ptr<SVServer::ServerModule> m_module;
};

TEST_F(RouterSendersTest, ACreatedPlayersIdReachesEveryProvider) {
    SVAnalytics::AnalyticsHandler router;
    router.Initialize(std::nullopt);  // a first run: no saved id
    auto lines = std::make_shared<std::vector<std::string>>();
    router.RegisterProvider(std::make_unique<AnalyticsTest::RecordingProvider>("Pellor", lines));
    // The router is made reachable before the player handler starts, so the new id has somewhere
    // to go.
    SVCore::Kestrun::InitialiseAnalyticsKestrun(&router, nullptr);
    Engine::GameObject* device = Engine::GameObject::Create("DeviceSettingsManager");
    SVCore::Kestrun::InitialiseCoreKestrun(nullptr, nullptr, device->AddComponent<SVCore::DeviceSettingsManager>());
    m_module = std::make_unique<SVServer::ServerModule>(nullptr);
    SVCore::Kestrun::InitialiseServerKestrun(m_module.get());
    m_module->StartPlayerHandler();

    const auto userIdSent = [&] {
        return std::any_of(lines->begin(), lines->end(), [](const std::string& l) { return l.rfind("SetUserId ", 0) == 0; });
    };
    // The answer comes over a real connection, so the test waits on a condition, for ten seconds
    // at most, instead of a fixed number of frames.
    ASSERT_TRUE(TestSupport::PumpFramesUntil(driver, userIdSent, std::chrono::seconds(10)));
    const std::string id = m_module->GetPlayerID();
    ASSERT_FALSE(id.empty());
    // Comparing the whole record also shows that the id is sent once and nothing else is.
    EXPECT_EQ(*lines, std::vector<std::string>{"SetUserId " + id});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(router.GetProvider(i)->GetUserId(), id) << router.ProviderNames()[i];
}

}  // namespace
