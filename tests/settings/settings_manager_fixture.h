#pragma once
// Fixture of the tests of a settings manager over the loopback back end: the
// settings record type registered before the client is built, and a manager
// started from a given packaged document and registered with the facade (gone
// before the client at the end). The served settings document can be dated
// by the test's clock, so that a cached copy of it is young or old as the
// test says.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/model/json.h"
#include "core/facade/kestrun.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/backend_client_fixture.h"

namespace SettingsTest {

class SettingsManagerFixture : public TestSupport::BackendClientTest {
protected:
    void PrepareClient() override { SVGameSettings::GameSettings::GameSettings::RegisterType(); }
    void TearDown() override {
        m_manager.reset();
        BackendClientTest::TearDown();
    }
    // The next run registers the settings record type again before its client is built.
    void Restart() {
        BackendClientTest::Restart();
        PrepareClient();
    }
    // `packaged` must outlive the manager's Initialise (it is asked only there).
    void StartManager(SVGameSettings::GameSettings::GameSettingsManager::IDelegate* packaged) {
        m_manager = std::make_unique<SVGameSettings::GameSettings::GameSettingsManager>();
        m_manager->Initialise(packaged);
        SVCore::Kestrun::InitialiseGameSettingsKestrun(m_manager.get());
    }

    // The back end answers "games-settings" with the fixture document, created
    // and last updated at `updatedOn` (ms since 1970).
    void ServeSettingsDatedAt(int64_t updatedOn) {
        SVCore::Utils::JsonTable answer = TestSupport::LoadBackendFixture("games-settings");
        SettingsTest::Set(answer, "helper_objects.settings.created_on", SVCore::Utils::JsonValue(updatedOn));
        SettingsTest::Set(answer, "helper_objects.settings.updated_on", SVCore::Utils::JsonValue(updatedOn));
        const std::optional<std::string> text = JSON::JsonEncode(SVCore::Utils::JsonValue(std::move(answer)));
        ASSERT_TRUE(text);
        ASSERT_TRUE(m_backend.SetFixture("games-settings", *text));
    }

    std::unique_ptr<SVGameSettings::GameSettings::GameSettingsManager> m_manager;
};

}  // namespace SettingsTest
