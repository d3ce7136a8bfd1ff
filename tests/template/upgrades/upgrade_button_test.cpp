// The upgrade button on the frame driver, over the real bank, manager and save
// data: coin purchases, the video offer after unaffordable starts, the free
// offer after a purchase, the hint arrow, the cap, and a video that finishes
// after its button is gone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "platform/net/reachability.h"
#include "settings/facade/stelvo.h"
#include "template/economy/simple_bank.h"
#include "template/upgrades/upgrade_button.h"
#include "template/upgrades/upgrade_manager.h"
#include "tests/template/template_service_test.h"

namespace {

using SVGameplay::UpgradeCost;
using SVGameplay::UpgradeData;
using SVGameplay::UpgradeLevelCap;
using SVGameplay::UpgradeManager;
using Mode = UpgradeButton::CostType;

// Builds upgrade buttons by hand on top of the booted services. The bank, the upgrade level and
// the stored counters outlive a button, so several buttons made in a row act like several visits
// to the start screen.
class UpgradeButtonTest : public TemplateTest::TemplateServiceTest {
protected:
    // "Speed": linear cost 100 + 100 per level.
    void Register(const std::function<void(UpgradeCost&, UpgradeData&)>& adjust = {}) {
        UpgradeCost cost;
        cost.initialValue = 100;
        cost.increaseValue = 100.0f;
        UpgradeData data;
        // Runs before the cost is put into the data, so changes to either object reach the
        // manager.
        if (adjust) adjust(cost, data);
        data.SetUpgradeCostObject(cost);
        UpgradeManager::Instance()->Register("Speed", data, 0);
    }
    // A new button for "Speed" (a new start of the start screen), started.
    UpgradeButton* MakeButton() {
        // The arrow and cost objects are children and go with it. Pointers a test took from the
        // previous button are invalid after this call.
        if (m_go) Engine::DestroyImmediate(m_go);
        m_go = Engine::GameObject::Create("UpgradeButton");
        // Kept inactive until the type and elements are set, so that the button does not start
        // without them; activation and one frame then start it.
        m_go->SetActive(false);
        m_arrow = Engine::GameObject::Create("Arrow");
        m_arrow->GetTransform()->SetParent(m_go->GetTransform(), false);
        UpgradeButton::Elements e;
        e.level = m_go->AddComponent<Engine::Text>();
        auto* costObject = Engine::GameObject::Create("Cost");
        costObject->GetTransform()->SetParent(m_go->GetTransform(), false);
        e.cost = costObject->AddComponent<Engine::Text>();
        e.button = m_go->AddComponent<Engine::Button>();
        e.ftueUpgradeArrow = m_arrow;
        auto* button = m_go->AddComponent<UpgradeButton>();
        button->SetType("Speed");
        button->SetElements(e);
        m_level = e.level;
        m_cost = e.cost;
        m_button = e.button;
        m_go->SetActive(true);
        driver.Step();
        return button;
    }
    static SimpleBank* Bank() { return SimpleBank::Instance(); }
    static int Level() { return UpgradeManager::Instance()->GetLevel("Speed"); }
    // Boot leaves the network unreachable and this fixture registers no ads before this call, so a
    // test must call it before it plays a video.
    void GoOnline() {
        Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
        SVCore::Kestrun::InitialiseAdsKestrun(&m_ads);
    }

    Engine::GameObject* m_go = nullptr;
    Engine::GameObject* m_arrow = nullptr;
    Engine::Text* m_level = nullptr;
    Engine::Text* m_cost = nullptr;
    Engine::Button* m_button = nullptr;
    TestSupport::FakeAds m_ads;
};

// Level 0 is shown as "Level 1" and costs 100; the next costs 200. From 250 coins the first
// purchase leaves 150, which disables the button.
TEST_F(UpgradeButtonTest, CoinPurchasesPayTheCostAndRefreshTheTexts) {
    Register();
    Bank()->AddMoney(250, "none");
    UpgradeButton* button = MakeButton();
    EXPECT_EQ(m_level->GetText(), "Level 1");
    EXPECT_EQ(m_cost->GetText(), "$100");
    EXPECT_TRUE(m_button->Interactable());
    EXPECT_TRUE(m_button->Press());
    EXPECT_EQ(Bank()->Money(), 150);
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(m_level->GetText(), "Level 2");
    EXPECT_EQ(m_cost->GetText(), "$200");
    EXPECT_FALSE(m_button->Interactable());  // 150 cannot cover 200
    // A press that the balance cannot cover (the button left pressable) costs nothing.
    m_button->SetInteractable(true);
    // Called directly, so the button's own check is what refuses the purchase; it also disables
    // the button again.
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 150);
    EXPECT_EQ(Level(), 1);
    EXPECT_FALSE(m_button->Interactable());
    // The flag is stored per upgrade type, and a coin purchase sets it.
    EXPECT_TRUE(Stelvo::GetBool(UpgradeButton::PURCHASED_KEY, false, "Speed"));
    // Money arriving refreshes the button.
    Bank()->AddMoney(50, "none");
    // 150 + 50 is exactly 200: a balance equal to the cost is enough.
    EXPECT_TRUE(m_button->Interactable());
}

// The count is kept across buttons. Two short starts are followed by an affordable one that clears
// it, so three more are needed: the sixth button is the first to offer the video.
TEST_F(UpgradeButtonTest, TheVideoOfferComesOnTheThirdUnaffordableStart) {
    Register([](UpgradeCost& c, UpgradeData&) {
        c.numberOfUpgradesUnaffordableBeforeFreeOffer = 3;
        c.videoRewardAdLocation = "upgrade_speed_free";
    });
    EXPECT_EQ(MakeButton()->GetCostType(), Mode::MONEY);
    EXPECT_EQ(MakeButton()->GetCostType(), Mode::MONEY);
    // An affordable start resets the count.
    Bank()->AddMoney(100, "none");
    EXPECT_EQ(MakeButton()->GetCostType(), Mode::MONEY);
    // Takes the coins away again, so the following starts are unaffordable.
    Bank()->AddMoney(-100, "none");
    EXPECT_EQ(MakeButton()->GetCostType(), Mode::MONEY);
    EXPECT_EQ(MakeButton()->GetCostType(), Mode::MONEY);
    UpgradeButton* offered = MakeButton();
    EXPECT_EQ(offered->GetCostType(), Mode::VIDEO);
    // The balance is 0 here: a video offer can be pressed without coins.
    EXPECT_TRUE(m_button->Interactable());

    // Refused: still an offer. Watched: upgraded without coins, back to MONEY, not counted as bought.
    GoOnline();
    m_ads.canShowRewardAd = true;
    EXPECT_TRUE(m_button->Press());
    m_ads.FinishRewardAd(SVCore::IAdsManager::VideoResult::Skipped);
    EXPECT_EQ(offered->GetCostType(), Mode::VIDEO);
    // A skipped video gives no level and leaves the offer open for the second press.
    EXPECT_EQ(Level(), 0);
    EXPECT_TRUE(m_button->Press());
    EXPECT_EQ(m_ads.calls.back(), "ShowUserRequestedAd(upgrade_speed_free)");
    m_ads.FinishRewardAd(SVCore::IAdsManager::VideoResult::Finished);
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(offered->GetCostType(), Mode::MONEY);
    // The upgrade came from a video, so the purchase flag stays unset.
    EXPECT_FALSE(Stelvo::GetBool(UpgradeButton::PURCHASED_KEY, false, "Speed"));
}

// Ruling: a video finishing after its button is gone upgrades once, through the manager.
TEST_F(UpgradeButtonTest, AVideoFinishingAfterTheButtonIsGoneStillUpgradesOnce) {
    Register([](UpgradeCost& c, UpgradeData&) {
        // With a threshold of 0 the very first unaffordable start already offers the video.
        c.numberOfUpgradesUnaffordableBeforeFreeOffer = 0;
        c.videoRewardAdLocation = "upgrade_speed_free";
    });
    UpgradeButton* button = MakeButton();
    ASSERT_EQ(button->GetCostType(), Mode::VIDEO);
    GoOnline();
    button->OnPressed();
    Engine::DestroyImmediate(m_go);
    // Cleared so that nothing uses the destroyed object through the fixture.
    m_go = nullptr;
    m_ads.FinishRewardAd(SVCore::IAdsManager::VideoResult::Finished);
    EXPECT_EQ(Level(), 1);
    // The default of -1 tells a stored 0 apart from a missing entry: the unaffordable count really
    // was written.
    EXPECT_EQ(Stelvo::GetInt(UpgradeButton::UNAFFORD_COST_KEY, -1, "Speed"), 0);
}

TEST_F(UpgradeButtonTest, TheFreeOfferAfterAPurchaseFollowsItsChance) {
    // 100 and 0 make the outcome certain, so the test does not depend on the random sequence.
    for (int chance : {100, 0}) {
        SCOPED_TRACE(chance);
        // Restarted without saving, so both rounds begin at level 0 and one purchase gives level 1
        // each time.
        Restart();
        Boot();
        // The pointer belongs to the run before the restart; MakeButton would otherwise try to
        // destroy it.
        m_go = nullptr;
        Register([chance](UpgradeCost& c, UpgradeData& d) {
            c.videoRewardAdLocation = "upgrade_speed_free";
            c.freeUpgradeAfterUpgradingChance = chance;
            d.SetFreeUpgradeAfterUpgrading(true);
        });
        Bank()->AddMoney(150, "none");
        UpgradeButton* button = MakeButton();
        ASSERT_EQ(button->GetCostType(), Mode::MONEY);
        m_button->Press();
        EXPECT_EQ(Level(), 1);
        // The remaining 50 coins cannot cover 200 in either round, yet with chance 0 the button
        // stays on MONEY: the shortage alone does not bring the offer.
        EXPECT_EQ(button->GetCostType(), chance == 100 ? Mode::VIDEO : Mode::MONEY);
    }
}

// Before any purchase the arrow shows at once. After one, affordable starts are counted, and with
// a threshold of 2 the second brings it back.
TEST_F(UpgradeButtonTest, TheHintShowsUntilTheFirstPurchaseThenFromTheThreshold) {
    Register([](UpgradeCost& c, UpgradeData&) { c.attemptsWhilstAvailableBeforeUpgradeHint = 2; });
    Bank()->AddMoney(1000, "none");
    MakeButton();
    EXPECT_TRUE(m_arrow->ActiveSelf());
    m_button->Press();
    // Buying hides the arrow on the same button, without a new start.
    EXPECT_FALSE(m_arrow->ActiveSelf());
    MakeButton();  // first affordable start after the purchase
    EXPECT_FALSE(m_arrow->ActiveSelf());
    MakeButton();  // second
    EXPECT_TRUE(m_arrow->ActiveSelf());
}

TEST_F(UpgradeButtonTest, AtTheVisibleCapTheButtonShowsMaxAndCannotBuy) {
    // The last value is the cap level, so a single purchase reaches it.
    Register([](UpgradeCost&, UpgradeData& d) { d.SetUpgradeLevelCapObject(UpgradeLevelCap{true, false, 1}); });
    Bank()->AddMoney(1000, "none");
    UpgradeButton* button = MakeButton();
    m_button->Press();
    EXPECT_TRUE(button->IsAtLevelCap());
    EXPECT_EQ(m_level->GetText(), "MAX");
    EXPECT_EQ(m_cost->GetText(), "MAX");
    EXPECT_FALSE(m_button->Interactable());
    // 900 coins would cover the next cost of 200, so it is the cap that refuses this direct call
    // and leaves balance and level alone.
    button->OnPressed();
    EXPECT_EQ(Bank()->Money(), 900);
    EXPECT_EQ(Level(), 1);
}

}  // namespace
