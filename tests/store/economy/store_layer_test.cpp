// The store's start-up step: registered with the facade, then started, after
// the analytics modules and before audio; the boot scene's interface is its
// delegate; the named-event router reaches it through the cross links.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/bootstrap.h"
#include "store/economy/market_interface.h"
#include "tests/store/store_fixture.h"

namespace {

class StoreLayerTest : public StoreTest::BootedStore {};

std::ptrdiff_t Position(const std::vector<std::string>& modules, const std::string& name) {
    auto it = std::find(modules.begin(), modules.end(), name);
    return it == modules.end() ? -1 : it - modules.begin();
}

TEST_F(StoreLayerTest, StoreIsRegisteredBeforeItStartsInItsPlaceOfTheStartUp) {
    ASSERT_TRUE(Boot());
    const auto& modules = SVCore::Bootstrap::Instance()->StartedModules();
    const auto access = Position(modules, "MarketAccess");
    const auto manager = Position(modules, "MarketManager");
    ASSERT_GE(access, 0);
    EXPECT_EQ(manager, access + 1);
    EXPECT_LT(Position(modules, "GameSettingsManager"), access);
    EXPECT_GT(Position(modules, "AudioManager"), manager);
    auto* delegate = Market().GetDelegate();
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(delegate->GetSubscriptionsClientSwitchEnabled());
    EXPECT_EQ(delegate->GetSpecialOfferTemplate(), nullptr);
}

}  // namespace
