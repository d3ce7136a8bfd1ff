#pragma once
// Fixture of the consent tests: runs of the application on one device, each
// booting the packaged boot scene with the real modules (save data in a real
// key-value store, the core canvas, texts, settings, the analytics router
// with a recording provider, the consent module from the boot scene's
// consent interface), offline unless the loopback back end is started as
// every back end. NextRun() is a run killed without pause or quit: what was
// not flushed is lost.

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/analytics_layer.h"
#include "analytics/gdpr/gdpr_events.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "analytics/gdpr/pop_up_gdpr.h"
#include "analytics/records/analytics_manager.h"
#include "analytics/router/analytics_handler.h"
#include "backend/client/server.h"
#include "backend/client/server_module.h"
#include "core/bootstrap.h"
#include "core/facade/kestrun.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/device/advertising_id.h"
#include "platform/device/native_plugins.h"
#include "platform/net/reachability.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/sections/analytics/gdpr.h"
#include "settings/service_layer.h"
#include "tests/analytics/analytics_fixture.h"
#include "tests/analytics/records/recording_schema_provider.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"
#include "tests/support/service_fixture.h"

namespace ConsentTest {

using SVGDPR::GDPRManager;
using SVGDPR::PopUpGDPR;

class ConsentRunTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        Platform::DeviceLocation::SetCountry(std::string("FR"));
        Platform::AdvertisingId::SetAnswer("ad-id-1", true);
    }
    void TearDown() override {
        m_backend.Stop();
        ServiceTest::TearDown();
    }

    // The loopback back end as every back end, online, with a settings answer
    // whose consent section is enabled and allows declining.
    void GoOnline() {
        m_backend.SetFixturesDir(TestSupport::BackendFixturesDir());
        ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(m_backend));
        std::ifstream in(TestSupport::BackendFixturesDir() + "/games-settings.json");
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json settings = nlohmann::json::parse(text.str());
        settings["helper_objects"]["settings"]["gdpr"] = {{"enabled", true}, {"allowNoConsent", true}};
        ASSERT_TRUE(m_backend.SetFixture("games-settings", settings.dump()));
        Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    }

    // One run: the layers installed as the game program does, the packaged boot scene loaded.
    void Boot() {
        SVGameSettings::ServiceLayer::Install();
        SVAnalytics::AnalyticsLayer::Install();
        AnalyticsTest::RecordingProvider::Lines lines = m_events;
        AnalyticsTesting::RecordingSchemaProvider** records = &m_records;
        SVCore::Bootstrap::SetAnalyticsModuleFactory([lines, records](const std::optional<std::string>& id) {
            SVCore::Bootstrap::AnalyticsModules modules;
            auto router = std::make_unique<SVAnalytics::AnalyticsHandler>();
            router->Initialize(id);
            router->RegisterProvider(std::make_unique<AnalyticsTest::RecordingProvider>("Recorder", lines));
            modules.handler = std::move(router);
            auto manager = std::make_unique<SVAnalytics::AnalyticsManager>();
            manager->Initialize();
            auto provider = std::make_unique<AnalyticsTesting::RecordingSchemaProvider>();
            *records = provider.get();
            manager->RegisterProvider(std::move(provider));
            modules.manager = std::move(manager);
            return modules;
        });
        if (!m_bootConsentModule) SVCore::Bootstrap::SetGDPRModuleFactory(nullptr);
        Engine::SceneManager::LoadSceneNow("Boot");
    }
    // The next run on this device, the previous one killed without pause or quit.
    void NextRun() {
        m_records = nullptr;
        Restart();
        m_backend.ClearRequests();
        m_events->clear();
        Boot();
    }

    // The boot's consent module, or none.
    static GDPRManager* Consent() {
        auto* access = SVCore::Kestrun::GDPR();
        return access ? dynamic_cast<GDPRManager*>(access->GetGDPRManager()) : nullptr;
    }
    // The current settings document's consent section (edited in place by tests).
    static SVGameSettings::GameSettings::GDPR& Settings() {
        return *SVGameSettings::GameSettings::GameSettingsAccess::GetGameSettings()->gdpr;
    }
    static PopUpGDPR* OpenPopUp() { return Engine::FindObjectOfType<PopUpGDPR>(); }

    // Named events the router passed on, as "LogEvent <name> <params>" lines, named `name`.
    std::vector<std::string> Events(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& line : *m_events)
            if (line.rfind("LogEvent " + name, 0) == 0) found.push_back(line);
        return found;
    }

    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return TestSupport::PumpFramesUntil(driver, condition, timeout);
    }
    // The back-end client of the run.
    static SVServer::Server::Server* Client() {
        auto* boot = SVCore::Bootstrap::Instance();
        auto* module = boot ? dynamic_cast<SVServer::ServerModule*>(boot->GetServerModule()) : nullptr;
        return module ? &module->GetServer() : nullptr;
    }
    static bool QueueIdle() {
        auto* client = Client();
        return client && client->GetRequestQueue().Items().empty();
    }
    static std::string PlayerId() {
        auto* server = SVCore::Kestrun::Server();
        return server ? server->GetPlayerID() : std::string();
    }
    // The consent uploads the back end received for `consentId`, as "status@time".
    std::vector<std::string> Uploads(const std::string& consentId) const {
        std::vector<std::string> out;
        for (const auto& request : m_backend.Requests()) {
            if (request.path != "/gdpr/consent") continue;
            const SVCore::Utils::JsonValue data = request.RequestData();
            const auto* args = data.IsTable() ? data.AsTable().Find("args") : nullptr;
            const auto* list = args && args->IsTable() ? args->AsTable().Find("consent_list") : nullptr;
            if (!list || !list->IsList()) continue;
            for (const auto& element : list->AsList()) {
                const auto* id = element.AsTable().Find("consent_id");
                if (!id || std::string(id->AsString()) != consentId) continue;
                const auto* time = element.AsTable().Find("device_time");
                out.push_back(std::string(element.AsTable().Find("status")->AsString()) + "@" +
                              std::to_string(time->IsInt() ? time->AsInt() : time->AsLong()));
            }
        }
        return out;
    }

    bool m_bootConsentModule = true;
    TestSupport::LoopbackBackend m_backend;
    AnalyticsTest::RecordingProvider::Lines m_events = std::make_shared<std::vector<std::string>>();
    AnalyticsTesting::RecordingSchemaProvider* m_records = nullptr;
};

}  // namespace ConsentTest
