#pragma once
// Fixture of the template's tests that need the service layer: the packaged
// boot scene over a real store in a temporary folder, offline, with
// recording analytics. Restart() is the next run on the same device.

#include <gtest/gtest.h>

#include "core/facade/kestrun.h"
#include "engine/scene_manager.h"
#include "platform/net/reachability.h"
#include "settings/facade/stelvo.h"
#include "settings/service_layer.h"
#include "template/template_component_types.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace TemplateTest {

class TemplateServiceTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Boot();
    }
    void Boot() {
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        SVGameSettings::ServiceLayer::Install();
        SVGameplay::RegisterTemplateComponentTypes();
        Engine::SceneManager::LoadSceneNow("Boot");
        m_router = {};
        m_records = {};
        SVCore::Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_records);
    }
    // Saves, then starts the next run on the same stored data.
    void SaveAndRestart() {
        Stelvo::Save();
        Restart();
        Boot();
    }

    TestSupport::RecordingAnalytics m_router;
    TestSupport::RecordingAnalyticsManager m_records;
};

}  // namespace TemplateTest
