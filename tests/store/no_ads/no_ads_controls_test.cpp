// The remove-ads button and the two visibility controls on the booted store
// (the packaged settings show the button; "no_ads" is the real-money product).

#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "platform/net/reachability.h"
#include "platform/services/purchase_service.h"
#include "store/economy/inventory_item_manager.h"
#include "store/economy/product_manager.h"
#include "store/events/market_events.h"
#include "store/no_ads/no_ads_button.h"
#include "store/no_ads/no_ads_controller.h"
#include "store/no_ads/purchased_no_ads_controls_active.h"
#include "tests/store/store_fixture.h"

namespace {

using SVMarket::MarketEvents;

// Every test here calls Boot() before anything else, because Market() throws until a store exists.
// The fixture adds a ready button, ownership granted without an event, and a look at what reached
// the purchase service.
class NoAdsTest : public StoreTest::BootedStore {
protected:
    // Both components are attached before the single frame runs, so a test sees the button's
    // visibility after the engine has ticked with the complete object, not straight after
    // creation.
    Engine::GameObject* MakeButton() {
        Engine::GameObject* go = Engine::GameObject::Create("NoAdsButton");
        go->AddComponent<Engine::Button>();
        go->AddComponent<SVMarket::NoAdsButton>();
        Frames(1);
        return go;
    }
    // Owned without any store event, as the client-owned set after a restart.
    void OwnQuietly() {
        // Applies the product's effects straight to the inventory, so no purchase call is made and
        // no event is sent from here. Tests send the event themselves when they want listeners to
        // notice.
        Market().GetInventoryItemManager()->AddProductSideEffectsToPlayerInventory(
            Market().GetProductWithCode("no_ads").get());
    }
    bool Purchases() const {
        // Calls are recorded as text. rfind with position 0 can match only at the start, so
        // "Purchase no_ads" counts while a call that merely contains the word further on does not.
        for (const auto& call : Platform::PurchaseService::Calls())
            if (call.rfind("Purchase ", 0) == 0) return true;
        return false;
    }
};

TEST_F(NoAdsTest, ButtonShowsUntilBoughtAndAPressBuysIt) {
    ASSERT_TRUE(Boot());
    Engine::GameObject* button = MakeButton();
    EXPECT_TRUE(button->ActiveSelf());
    ASSERT_TRUE(button->GetComponent<Engine::Button>()->Press());
    // The press only starts the purchase. Frames have to run before the answer arrives and the
    // button hides, so the test waits on the visible result.
    ASSERT_TRUE(RunUntil([&] { return !button->ActiveSelf(); }));
    EXPECT_TRUE(Market().HasPurchasedNoAds());
}

TEST_F(NoAdsTest, APressWithoutNetworkBuysNothing) {
    ASSERT_TRUE(Boot());
    Engine::GameObject* button = MakeButton();
    // The network goes away only after the boot and the button's first frame, so the press is the
    // one step that runs offline.
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    button->GetComponent<SVMarket::NoAdsButton>()->Press();
    // Proving that nothing happened needs time to pass: the purchase service answers on the next
    // frame, so five frames would also reveal a late effect.
    Frames(5);
    EXPECT_FALSE(Purchases());
    EXPECT_TRUE(button->ActiveSelf());
}

TEST_F(NoAdsTest, ButtonAlsoConfiguresOnANewInventory) {
    ASSERT_TRUE(Boot());
    Engine::GameObject* button = MakeButton();
    OwnQuietly();
    // Ownership alone must leave the button showing. This check ties the change below to the
    // inventory event.
    EXPECT_TRUE(button->ActiveSelf());
    MarketEvents::SendInventoryFetchedEvent();
    EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(NoAdsTest, VisibilityControlsFollowTheState) {
    ASSERT_TRUE(Boot());
    struct Control {
        const char* name;
        Engine::GameObject* object;
        bool shownBefore;
    };
    // The flag is set directly after AddComponent and before any frame, so the first frame already
    // runs with the chosen setting.
    auto make = [](const char* name, auto configure) {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        configure(go);
        return go;
    };
    // The two components word the same choice with opposite flags: SetNoAdsWillTurnOff(true) and
    // SetEnableOnPurchase(false) both hide the object once the product is owned.
    const Control controls[] = {
        {"turns off (active controls)", make("a", [](Engine::GameObject* go) {
             go->AddComponent<SVMarket::PurchasedNoAdsControlsActive>()->SetNoAdsWillTurnOff(true);
         }), true},
        {"turns off (controller)", make("b", [](Engine::GameObject* go) {
             go->AddComponent<SVMarket::NoAdsController>()->SetEnableOnPurchase(false);
         }), true},
        {"turns on (active controls)", make("c", [](Engine::GameObject* go) {
             go->AddComponent<SVMarket::PurchasedNoAdsControlsActive>()->SetNoAdsWillTurnOff(false);
         }), false},
        {"turns on (controller)", make("d", [](Engine::GameObject* go) {
             go->AddComponent<SVMarket::NoAdsController>()->SetEnableOnPurchase(true);
         }), false},
    };
    Frames(1);
    for (const Control& c : controls) EXPECT_EQ(c.object->ActiveSelf(), c.shownBefore) << c.name;
    OwnQuietly();
    // Sent after ownership is in place, so that controls reacting to the event find the product
    // owned.
    MarketEvents::SendProductPurchasedEvent();
    // Each expectation is the row's opposite: a "turns off" row has shownBefore true and must now
    // be inactive.
    for (const Control& c : controls) EXPECT_EQ(c.object->ActiveSelf(), !c.shownBefore) << c.name;
}

}  // namespace
