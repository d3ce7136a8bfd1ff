#pragma once
// The store booted as the game boots it: the boot scene's save data,
// settings and market interface, the service layer and the store layer
// installed, the loopback back end serving tests/fixtures/game as every
// environment's back end, and the platform purchase service's stand-in.
// Reboot() is the next run of the game on the same device.

#include <chrono>
#include <functional>
#include <string>

#include "store/economy/market_manager.h"
#include "store/ledger/mutation_history_manager.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/service_fixture.h"

namespace StoreTest {

// tests/fixtures/game.
std::string GameFixturesDir();

class BootedStore : public TestSupport::ServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Boots and waits until the catalogue is listed, the bank and the
    // inventory arrived (false on time-out).
    bool Boot();
    bool Reboot();
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Runs a few frames (the purchase service answers on the next frame).
    void Frames(int count = 3);

    SVMarket::MarketManager& Market();
    SVMarket::MutationHistoryManager& Ledger() { return *Market().GetMutationHistoryManager(); }
    std::string PlayerId() const;

    TestSupport::LoopbackBackend m_backend;
    int m_productsFetched = 0;
    int m_productPurchased = 0;
    int m_bankFetched = 0;
    int m_inventoryFetched = 0;
};

}  // namespace StoreTest
