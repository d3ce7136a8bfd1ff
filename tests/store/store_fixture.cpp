/*
 * Boots the store against a loopback back end and steps frames until its data has arrived. SetUp
 * starts the server on the game's fixtures; Boot() then hooks counters to the store events,
 * installs the layers and loads a scene built as JSON. The counters tell Boot() when to stop
 * waiting. Tests reach the store through the facade, so Market() is usable only after a boot.
 */
#include "tests/store/store_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/facade/kestrun.h"
#include "engine/scene_manager.h"
#include "settings/service_layer.h"
#include "store/economy/store_layer.h"
#include "store/events/market_events.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/loopback/loopback_client.h"

namespace StoreTest {

// Steps sideways from the back end's fixture folder, so both folders must stay siblings.
std::string GameFixturesDir() { return TestSupport::BackendFixturesDir() + "/../game"; }

void BootedStore::SetUp() {
    ServiceTest::SetUp();
    m_backend.SetFixturesDir(GameFixturesDir());
    ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(m_backend));
}

void BootedStore::TearDown() {
    m_backend.Stop();
    ServiceTest::TearDown();
}

bool BootedStore::Boot() {
    using SVMarket::MarketEvents;
    // Reboot() runs this again on the same fixture. Counts left from the earlier run would satisfy
    // the wait below at once, before the new store had loaded anything.
    m_productsFetched = m_productPurchased = m_bankFetched = m_inventoryFetched = 0;
    // Subscribed before the scene loads, so an event sent during loading is counted too.
    MarketEvents::ProductsFetched.Subscribe([this] { ++m_productsFetched; });
    MarketEvents::ProductPurchased.Subscribe([this] { ++m_productPurchased; });
    MarketEvents::BankFetched.Subscribe([this] { ++m_bankFetched; });
    MarketEvents::InventoryFetched.Subscribe([this] { ++m_inventoryFetched; });
    SVGameSettings::ServiceLayer::Install();
    SVMarket::StoreLayer::Install();
    // The bootstrap finds its interfaces by id: refs 11, 13 and 16 must match the ids of the
    // components listed before it.
    nlohmann::json scene = {
        {"objects",
         {{{"id", 1},
           {"name", "Boot"},
           {"components",
            {{{"type", "ProjectSaveDataInterface"}, {"id", 11}},
             {{"type", "SVGameSettings.Interface.GameSettingsInterface"},
              {"id", 13},
              {"fields", {{"gameSettingsScriptable", "Settings/GameSettings"}}}},
             {{"type", "SVMarket.MarketInterface"}, {"id", 16}, {"fields", {{"subscriptionsClientSwitchEnabled", true}}}},
             {{"type", "SVCore.Bootstrap"},
              {"id", 10},
              {"fields",
               {{"saveDataInterface", {{"ref", 11}}},
                {"gameSettingsInterface", {{"ref", 13}}},
                {"marketInterface", {{"ref", 16}}}}}}}}}}}};
    Engine::SceneManager::LoadSceneFromJson("Boot", scene);
    // Purchases are counted but not waited for, since booting does not require one.
    return RunUntil([this] { return m_productsFetched > 0 && m_bankFetched > 0 && m_inventoryFetched > 0; });
}

bool BootedStore::Reboot() {
    Restart();
    return Boot();
}

bool BootedStore::RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    return TestSupport::PumpFramesUntil(driver, condition, timeout);
}

void BootedStore::Frames(int count) { driver.Step(count); }

SVMarket::MarketManager& BootedStore::Market() {
    auto* market = dynamic_cast<SVMarket::MarketManager*>(SVCore::Kestrun::Market()->GetMarketManager());
    // The cast gives null for a missing manager or one of another type. Throwing here keeps a null
    // from being dereferenced into the returned reference.
    if (!market) throw std::runtime_error("no store was booted");
    return *market;
}

std::string BootedStore::PlayerId() const { return SVCore::Kestrun::Server()->GetPlayerID(); }

}  // namespace StoreTest
