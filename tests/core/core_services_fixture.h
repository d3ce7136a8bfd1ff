#pragma once
// The service fixture (tests/support/service_fixture.h) with the core's
// modules: a real save-data manager and use statistics registered with the
// facade, and an injected wall clock. Restart() is a new run of these modules
// over the same store.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/device/app_delegate_blarevox.h"
#include "core/device/device_settings.h"
#include "core/device/device_settings_manager.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "core/facade/module_interfaces.h"
#include "core/save_data/save_data_hooks.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "core/utils/time_utils.h"
#include "engine/random.h"
#include "platform/clock.h"
#include "platform/device/device_info.h"
#include "platform/storage/key_value_store.h"
#include "platform/device/native_plugins.h"
#include "tests/support/frame_driver.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"
#include "tests/support/temp_dir.h"

namespace CoreServicesTesting {

// 2026-06-01 12:00:00 UTC.
inline constexpr int64_t START_MS = 1780315200000;

using RecordingAnalytics = TestSupport::RecordingAnalytics;
using FakeAds = TestSupport::FakeAds;

class CoreServicesTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        SetNow(START_MS);
    }

    void TearDown() override {
        SVCore::Kestrun::ResetInstance();
        m_useStats.reset();
        m_saveData.reset();
        ServiceTest::TearDown();
    }

    void SetNow(int64_t ms) {
        m_now = ms;
        Platform::Clock::SetNowSource([this] { return m_now; });
    }
    void AdvanceMs(int64_t ms) { m_now += ms; }
    int64_t Now() const { return m_now; }

    // Save data over the store, registered with the facade (with the use
    // statistics and device-settings manager when given).
    SVCore::SaveData::SaveDataManager& StartSaveData(Engine::Ref<SVCore::DeviceSettingsManager> device = nullptr) {
        m_saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_saveData->Initialise(nullptr);
        SVCore::Kestrun::InitialiseCoreKestrun(m_saveData.get(), m_useStats.get(), device);
        return *m_saveData;
    }

    // The start-up's core order: save data, then use statistics.
    SVCore::Stats::UseStatsManager& Boot() {
        m_saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_saveData->Initialise(nullptr);
        m_useStats = std::make_unique<SVCore::Stats::UseStatsManager>();
        m_useStats->Initialise(*m_saveData);
        SVCore::Kestrun::InitialiseCoreKestrun(m_saveData.get(), m_useStats.get(), nullptr);
        if (m_analytics) SVCore::Kestrun::InitialiseAnalyticsKestrun(m_analytics.get());
        if (m_ads) SVCore::Kestrun::InitialiseAdsKestrun(m_ads.get());
        return *m_useStats;
    }

    // Writes the save data and flushes the store, as a pause or quit does.
    void WriteSaveData() {
        ASSERT_TRUE(m_saveData->SaveAndCheckpoint());
    }

    // A new run over the same store file: the facade and the modules are
    // built again; what was not written is lost.
    SVCore::Stats::UseStatsManager& Restart() {
        SVCore::Kestrun::ResetInstance();
        m_useStats.reset();
        m_saveData.reset();
        Platform::KeyValueStore::ResetDefault();
        OpenStore();
        return Boot();
    }

    void UseAnalytics() { m_analytics = std::make_unique<RecordingAnalytics>(); }
    void UseAds() { m_ads = std::make_unique<FakeAds>(); }

    int64_t m_now = 0;
    std::unique_ptr<SVCore::SaveData::SaveDataManager> m_saveData;
    std::unique_ptr<SVCore::Stats::UseStatsManager> m_useStats;
    std::unique_ptr<RecordingAnalytics> m_analytics;
    std::unique_ptr<FakeAds> m_ads;
};

}  // namespace CoreServicesTesting
