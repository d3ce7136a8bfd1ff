#pragma once
// Fixture of the tests of a settings manager over the loopback back end: the
// settings record type registered before the client is built, and a manager
// started from a given packaged document and registered with the facade (gone
// before the client at the end).

#include <memory>

#include "core/facade/kestrun.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/support/backend_client_fixture.h"

namespace SettingsTest {

class SettingsManagerFixture : public TestSupport::BackendClientTest {
protected:
    void PrepareClient() override { SVGameSettings::GameSettings::GameSettings::RegisterType(); }
    void TearDown() override {
        m_manager.reset();
        BackendClientTest::TearDown();
    }
    // `packaged` must outlive the manager's Initialise (it is asked only there).
    void StartManager(SVGameSettings::GameSettings::GameSettingsManager::IDelegate* packaged) {
        m_manager = std::make_unique<SVGameSettings::GameSettings::GameSettingsManager>();
        m_manager->Initialise(packaged);
        SVCore::Kestrun::InitialiseGameSettingsKestrun(m_manager.get());
    }

    std::unique_ptr<SVGameSettings::GameSettings::GameSettingsManager> m_manager;
};

}  // namespace SettingsTest
