// Cosmetics on the packaged settings and the real save data: the first
// start, the order filter, the next unlock walk, skipped cosmetics coming
// back, cycling, and the unlock pop-up's award and close.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/gameplay/cosmetic_settings.h"
#include "settings/sections/gameplay/gameplay_settings.h"
#include "settings/sections/gameplay/prize_box_settings.h"
#include "settings/sections/gameplay/progress_reward_settings.h"
#include "template/cosmetics/cosmetic_manager.h"
#include "template/cosmetics/pop_up_cosmetic_unlock.h"
#include "tests/template/template_service_test.h"

namespace {

using Record = CosmeticManager::Record;
using Ids = std::vector<std::string>;

// Builds a manager from short ids, so that a test reads as lists of letters. The records are made
// by hand, while settings and save data go through the Stelvo facade.
class CosmeticManagerTest : public TemplateTest::TemplateServiceTest {
protected:
    static Record Make(const std::string& id) {
        auto r = std::make_shared<CosmeticData>();
        r->clientID = id;
        r->localKey = "Cosmetics." + id;
        return r;
    }
    // Changes the settings object that the facade hands out, in place. The assertion leaves just
    // this helper when a section is absent; the calling test runs on with a recorded failure.
    static void SetOrder(const Ids& order) {
        auto settings = Stelvo::GetGameSettings();
        ASSERT_TRUE(settings && settings->gameplaySettings && settings->gameplaySettings->cosmeticSettings);
        settings->gameplaySettings->cosmeticSettings->cosmeticUnlockOrder = order;
    }
    // The manager over records of `ids` (default "D"), started.
    CosmeticManager* Start(const Ids& ids, const Ids& order) {
        // The order is written first because the manager meets the settings when it starts. The
        // object is inactive until records, default and sub key are set, since waking it earlier
        // would start it without them.
        SetOrder(order);
        GameObject* go = Engine::GameObject::Create("Cosmetics");
        go->SetActive(false);
        auto* manager = go->AddComponent<CosmeticManager>();
        std::vector<Record> records;
        for (const auto& id : ids) records.push_back(Make(id));
        manager->SetCosmetics(records);
        // The default is the first record itself, the same object as in the list. With no ids a
        // separate "D" stands in, which the list does not contain.
        manager->SetDefaultCosmetic(records.empty() ? Make("D") : records.front());
        manager->SetSubKey("heist");
        go->SetActive(true);
        // One frame, so that the manager has started before the test uses it.
        driver.Step();
        return manager;
    }
    static Ids IdsOf(const std::vector<Record>& records) {
        Ids out;
        for (const auto& r : records) out.push_back(r->clientID);
        return out;
    }
    // A null record becomes "none", so a comparison can expect it and a failure prints it.
    static std::string IdOf(const Record& r) { return r ? r->clientID : "none"; }
    using GameObject = Engine::GameObject;
};

TEST_F(CosmeticManagerTest, TheFirstStartOwnsEquipsAndHasSeenTheDefault) {
    CosmeticManager* manager = Start({"D", "A", "B"}, {"D", "A", "B"});
    const UnlockManager& unlocks = manager->Unlocks();
    EXPECT_EQ(unlocks.GetUnlockedItems(), Ids{"D"});
    EXPECT_EQ(unlocks.GetSeenCosmetics(), Ids{"D"});
    EXPECT_EQ(manager->GetClientIDOfCurrentCosmetic(), "D");
    // Reads the saved lists under the manager's sub key as well: the first start must store its
    // state, not just hold it in memory.
    EXPECT_EQ(Stelvo::GetList<std::string>("unlocked_items", "heist"), Ids{"D"});
    EXPECT_EQ(Stelvo::GetList<std::string>("seen_cosmetics", "heist"), Ids{"D"});
    EXPECT_EQ(Stelvo::GetString("current_cosmetic", std::nullopt, "heist"), std::optional<std::string>("D"));

    // With true the item is equipped as well as unlocked, which is why "A" is the current one
    // after the restart.
    manager->UnlockItemWithClientID("A", true);
    SaveAndRestart();
    // The old manager belongs to the run that ended, so a new one is started on the saved data. It
    // must keep "A" and not equip the default again as on a first start.
    CosmeticManager* again = Start({"D", "A", "B"}, {"D", "A", "B"});
    EXPECT_EQ(again->Unlocks().GetUnlockedItems(), (Ids{"D", "A"}));
    EXPECT_EQ(again->GetClientIDOfCurrentCosmetic(), "A");
}

TEST_F(CosmeticManagerTest, TheOrderFiltersAndRepeatsRecords) {
    // The result follows the order and not the records: "C" is named twice and appears twice, "B"
    // is not named and falls out, and "Missing" has no record and is passed over.
    CosmeticManager* manager = Start({"D", "A", "B", "C"}, {"D", "C", "A", "C", "Missing"});
    EXPECT_EQ(IdsOf(manager->GetAllCosmetics()), (Ids{"D", "C", "A", "C"}));
    // A record once dropped does not come back in the same run.
    SetOrder({"D", "B"});
    // Filters the list left by the first order, {D, C, A, C}. "B" is no longer in it, so just "D"
    // remains although the new order names both.
    manager->GameSettingsReceived();
    EXPECT_EQ(IdsOf(manager->GetAllCosmetics()), Ids{"D"});
    EXPECT_EQ(IdOf(manager->GetCosmeticFromClientID("B")), "D");  // unknown: the default
}

TEST_F(CosmeticManagerTest, TheNextUnlockWalksTheOrder) {
    struct Case {
        const char* name;
        Ids order;
        Ids unlock;
        Ids skip;
        std::string expected;
    };
    // The first id neither owned nor skipped wins. If there is none, the last id of the order
    // decides: a skipped one is returned, an owned one gives no record. So {A, B} with A owned and
    // B skipped gives "B", while {B, A} with the same state gives none.
    const std::vector<Case> cases = {
        {"first not owned nor skipped", {"A", "B", "C"}, {"A"}, {"B"}, "C"},
        {"ends past the skipped one on an owned one", {"A", "B", "C"}, {"A", "C"}, {"B"}, "none"},
        {"ends on a skipped one", {"A", "B"}, {"A"}, {"B"}, "B"},
        {"ends on an owned one", {"B", "A"}, {"A"}, {"B"}, "none"},
        {"empty order", {}, {}, {}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each case, without a save in between: what the case before unlocked or
        // skipped must not count in this one.
        Restart();
        Boot();
        // "D" goes in front so that the manager has its default to own at the start. SetOrder
        // below takes it out again, and the walk sees the order of the case alone.
        Ids ids = {"D"};
        ids.insert(ids.end(), c.order.begin(), c.order.end());
        Ids order = {"D"};
        order.insert(order.end(), c.order.begin(), c.order.end());
        CosmeticManager* manager = Start(ids, order);
        for (const auto& id : c.unlock) manager->Unlocks().UnlockItemWithClientID(id, false);
        for (const auto& id : c.skip) manager->Unlocks().SkipItemWithClientID(id);
        SetOrder(c.order);
        EXPECT_EQ(IdOf(manager->GetNextUnlock(false)), c.expected);
    }
}

TEST_F(CosmeticManagerTest, ProgressPassesOverOnlyWhileBothRewardsAreOn) {
    CosmeticManager* manager = Start({"D", "A", "B"}, {"D", "A", "B"});
    // Some progress on "A" is what makes the walk pass over it; "B" has none.
    Stelvo::SetFloat(CosmeticManager::PROGRESS_KEY, 12.5f, "A");
    auto settings = Stelvo::GetGameSettings();
    // A reference into the shared settings, so the switches below work on the running manager
    // without a new start.
    auto& gameplay = *settings->gameplaySettings;
    ASSERT_TRUE(gameplay.prizeBoxSettings && gameplay.progressRewardSettings);
    gameplay.prizeBoxSettings->enabled = true;
    gameplay.progressRewardSettings->isEnabled = true;
    // The argument asks for ids with progress to be passed over. With false "A" is the answer even
    // though both rewards are on.
    EXPECT_EQ(IdOf(manager->GetNextUnlock(true)), "B");
    EXPECT_EQ(IdOf(manager->GetNextUnlock(false)), "A");
    // One reward switched off is enough for progress to be ignored again.
    gameplay.prizeBoxSettings->enabled = false;
    EXPECT_EQ(IdOf(manager->GetNextUnlock(true)), "A");
}

// Ruling: skipped cosmetics return once every distinct cosmetic of the list
// has been seen, also with a duplicated id in the list.
TEST_F(CosmeticManagerTest, SkippedCosmeticsReturnOnceEveryCosmeticWasSeen) {
    // The order has four entries but three distinct ids. A count that included the second "B"
    // would wait for a fourth cosmetic and not bring "A" back.
    CosmeticManager* manager = Start({"D", "A", "B"}, {"D", "A", "B", "B"});
    manager->SkipItemWithClientID("A");
    EXPECT_TRUE(manager->HasSkippedCosmetic("A"));
    // This unlock completes the set: "D" is owned, "A" was skipped and "B" is new. "A" then leaves
    // the skipped list and is absent from the seen one, while "D" and "B" remain seen.
    manager->UnlockItemWithClientID("B", false);
    EXPECT_FALSE(manager->HasSkippedCosmetic("A"));
    EXPECT_EQ(manager->Unlocks().GetSeenCosmetics(), (Ids{"D", "B"}));
    EXPECT_TRUE(Stelvo::GetList<std::string>("skipped_items", "heist").empty());

    // Invalid ids are refused.
    manager->UnlockItemWithClientID("Nope", true);
    manager->SkipItemWithClientID("");
    // Two are "D" and "B". The id without a record and the empty id have added nothing.
    EXPECT_EQ(manager->NumberOfUnlocks(), 2);
}

// Ruling: with no owned record, cycling answers the default id.
TEST_F(CosmeticManagerTest, CyclingWrapsAndAnswersTheDefaultWithNothingOwned) {
    CosmeticManager* manager = Start({"D", "A", "B", "C"}, {"D", "A", "B", "C"});
    // "B" is unlocked without being equipped and "C" is equipped, so cycling starts at "C". "A"
    // stays locked.
    manager->UnlockItemWithClientID("B", false);
    manager->UnlockItemWithClientID("C", true);
    // The owned ones are D, B, C. After "C" the cycle wraps to "D", and one step back from "D"
    // wraps to "C" again; from there the previous one is "B".
    EXPECT_EQ(manager->GetNextCosmeticID(), "D");
    manager->CycleForwardsThroughCosmetics();
    EXPECT_EQ(manager->GetClientIDOfCurrentCosmetic(), "D");
    manager->CycleBackwardsThroughCosmetics();
    EXPECT_EQ(manager->GetClientIDOfCurrentCosmetic(), "C");
    EXPECT_EQ(manager->GetPreviousCosmeticID(), "B");

    // The owned ids remain, but no record matches them now. The calls below must answer with the
    // default instead of indexing an empty list.
    manager->SetCosmetics({});
    EXPECT_EQ(manager->GetNextCosmeticID(), "D");
    EXPECT_EQ(manager->GetPreviousCosmeticID(), "D");
    EXPECT_EQ(manager->GetNextSkippableCosmeticID(), "D");
    manager->CycleForwardsThroughCosmetics();
    // Index 5 lies far outside the list and also falls back to the default.
    EXPECT_EQ(manager->ClientIDFromUnlockedIndex(5, true), "D");
}

// Ruling: the pop-up awards at most once and closes its callback once.
TEST_F(CosmeticManagerTest, TheUnlockPopUpAwardsAndClosesOnce) {
    CosmeticManager* manager = Start({"D", "A", "B"}, {"D", "A", "B"});
    // The timer alone, without award: closes after 2 s.
    for (bool award : {false, true}) {
        // The round without award has to come first: "A" stays unlocked once awarded, and the
        // check that it is not owned would then fail.
        SCOPED_TRACE(award ? "button first, award" : "timer, no award");
        GameObject* go = GameObject::Create("PopUp");
        auto* popUp = go->AddComponent<PopUpCosmeticUnlock>();
        Engine::Ref<GameObject> handle = go;
        // The callback holds a reference to this local, so the pop-up must be finished within the
        // round; the check on the handle confirms that it is.
        int closed = 0;
        popUp->Config(manager->GetCosmeticFromClientID("A"), [&closed] { ++closed; }, true, award);
        EXPECT_FALSE(popUp->AllowHardBackButtonPress());
        driver.RunFor(1.0);
        EXPECT_EQ(closed, 0);
        if (award) {
            // Two presses before the next frame: the second must neither award nor call back
            // again.
            popUp->OnCloseButtonPressed();
            popUp->OnCloseButtonPressed();
        }
        // Brings the total to 2.5 s, past the 2 s of the timer. In the award round this also shows
        // that the timer does not close a second time after the button.
        driver.RunFor(1.5);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(handle);
        // Owned in the award round and not in the other, so closing by itself unlocks nothing.
        EXPECT_EQ(manager->HasUnlockedCosmetic("A"), award);
    }
}

}  // namespace

namespace {

// The packaged pop-up: its picture and localised name, its close button, and
// the device's back button that does not close it.
TEST_F(CosmeticManagerTest, ThePackagedUnlockPopUpShowsTheItemAndClosesByItsButton) {
    CosmeticManager* manager = Start({"D", "FryingPan"}, {"D", "FryingPan"});
    // The record is shared with the manager. The two assignments below replace the plain key from
    // Make and add a picture, so that the pop-up finds its packaged text and image.
    Record pan = manager->GetCosmeticFromClientID("FryingPan");
    pan->localKey = "Cosmetics.FryingPan.Name";
    pan->displayImage = "UI/Cosmetics/FryingPan";
    int closed = 0;
    auto* popUp = SVUserInterface::PopUpBase::ShowPopup<PopUpCosmeticUnlock>(PopUpCosmeticUnlock::RESOURCE_PATH);
    ASSERT_NE(popUp, nullptr);
    popUp->Config(pan, [&closed] { ++closed; }, false, true);
    Engine::GameObject* root = popUp->GetGameObject();
    // Texts and images are gathered from the whole tree, so the test does not depend on where the
    // layout puts them.
    std::vector<std::string> texts;
    for (auto* text : root->GetComponentsInChildren<Engine::Text>()) texts.push_back(text->GetText());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Frying Pan"), texts.end());
    bool pictured = false;
    for (auto* image : root->GetComponentsInChildren<Engine::Image>())
        pictured = pictured || image->Sprite() == "UI/Cosmetics/FryingPan";
    EXPECT_TRUE(pictured);

    // The back button must leave the pop-up open: the handle is still valid a frame later, and the
    // callback count reaches 1 just with the press below.
    popUp->HandleBackPressed();
    driver.Step();
    Engine::Ref<Engine::GameObject> handle = root;
    ASSERT_TRUE(handle);
    Engine::Button* close = nullptr;
    // Keeps the last button found in the tree and takes it as the close button.
    for (auto* button : root->GetComponentsInChildren<Engine::Button>()) close = button;
    ASSERT_NE(close, nullptr);
    close->Press();
    // The callback, the unlock and the equipping are done at the press itself, before another
    // frame runs.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(manager->HasUnlockedCosmetic("FryingPan"));
    EXPECT_EQ(manager->GetClientIDOfCurrentCosmetic(), "FryingPan");
    // The object outlives the press until its outro has played. The limit of 600 makes a pop-up
    // that stays a failure instead of an endless loop, and the last check shows that its removal
    // does not call back again.
    EXPECT_TRUE(driver.RunUntil([&handle] { return !handle; }, 600));  // after its outro
    EXPECT_EQ(closed, 1);
}

}  // namespace
