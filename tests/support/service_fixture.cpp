#include "tests/support/service_fixture.h"

#include "backend/interface/popup_force_upgrade.h"
#include "backend/http/server_address.h"
#include "backend/interface/server_events.h"
#include "core/bootstrap.h"
#include "core/device/app_delegate_blarevox.h"
#include "core/device/device_settings.h"
#include "core/events/ad_events.h"
#include "core/events/core_events.h"
#include "core/events/ui_events.h"
#include "core/facade/kestrun.h"
#include "core/save_data/save_data_hooks.h"
#include "core/stats/use_stats_manager.h"
#include "core/utils/time_utils.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/device_info.h"
#include "platform/key_value_store.h"
#include "platform/link_opener.h"
#include "platform/local_notifications.h"
#include "platform/native_plugins.h"
#include "platform/reachability.h"
#include "platform/secret_store.h"

namespace TestSupport {

void ResetServiceState() {
    SVCore::Bootstrap::ResetStatics();
    SVCore::Kestrun::ResetInstance();
    SVCore::Events::CoreEvents::Reset();
    SVCore::Events::UIEvents::Reset();
    SVAds::AdEvents::Reset();
    SVCore::AppDelegateBlarevox::ResetStatics();
    SVCore::SaveData::SaveDataHooks::Reset();
    Platform::DevicePermissions::Reset();
    Platform::DeviceLocation::Reset();
    Platform::Broadcast::Reset();
    Platform::DeviceInfo::Reset();
    Platform::Reachability::Reset();
    Platform::Clock::Reset();
    Platform::LinkOpener::Reset();
    Platform::LocalNotifications::Reset();
    SVServer::Events::ServerEvents::Reset();
    SVServer::UI::PopupForceUpgrade::ResetStatics();
    SVServer::ServerAddressSettings::Reset();
    SVCore::DeviceSettings::ResetEvents();
    SVCore::Stats::UseStatsManager::ResetStatics();
    SVCore::Utils::TimeUtils::ResetForTests();
    Engine::Random::Reset();
}

void ServiceTest::OpenStore() { Platform::KeyValueStore::SetDefault(Platform::KeyValueStore::Open(StorePath())); }

void ServiceTest::SetUp() {
    EngineTest::SetUp();
    ResetServiceState();
    Platform::DataRoot::SetRoot(m_dir.File("data"));
    // The protected store follows the data root of this test.
    Platform::SecretStore::ResetDefault();
    OpenStore();
}

void ServiceTest::TearDown() {
    Engine::Runtime::Reset();
    ResetServiceState();
    Platform::KeyValueStore::ResetDefault();
    Platform::SecretStore::ResetDefault();
    Platform::DataRoot::Reset();
    EngineTest::TearDown();
}

void ServiceTest::Restart() {
    Engine::Runtime::Reset();
    SVCore::Bootstrap::ResetStatics();
    SVCore::Kestrun::ResetInstance();
    SVCore::Events::CoreEvents::Reset();
    SVCore::AppDelegateBlarevox::ResetStatics();
    Platform::Broadcast::Reset();
    Platform::KeyValueStore::ResetDefault();
    OpenStore();
    driver.Install();
}

}  // namespace TestSupport
