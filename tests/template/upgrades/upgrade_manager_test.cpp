// The upgrade manager on the packaged settings and the real save data:
// registration and its levels across a restart, a second registration,
// queries on a name never registered, hints, and what an upgrade records.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "settings/document/game_settings.h"
#include "settings/facade/stelvo.h"
#include "settings/sections/upgrades/upgrade_settings.h"
#include "settings/sections/upgrades/upgrade_settings_cost.h"
#include "settings/sections/upgrades/upgrades.h"
#include "template/upgrades/upgrade_manager.h"
#include "tests/support/json_member_of.h"
#include "tests/template/template_service_test.h"

namespace {

using SVGameplay::UpgradeData;
using SVGameplay::UpgradeManager;
using TestSupport::MemberOf;
using Settings = SVGameSettings::GameSettings::GameSettings::UpgradeSettings;

// Drives the UpgradeManager singleton through registration, upgrades, settings updates and
// restarts, and checks its answers together with the log, the records and the routed events it
// leaves behind. A name has to be registered before it can be upgraded, and registering is also
// what brings back its saved level. The fixture collects warnings and errors in m_logged, so tests
// can count complaints as well as results. Tests using the packaged settings go through Speed()
// and RegisterSpeed(); the others register bare UpgradeData.
class UpgradeManagerTest : public TemplateTest::TemplateServiceTest {
protected:
    void SetUp() override {
        // The base is set up before the sink is installed, so messages logged during that setup
        // don't enter the counts the tests make.
        TemplateServiceTest::SetUp();
        // The sink captures this, so it must not outlive the fixture; TearDown removes it before
        // anything else. Lower log levels are dropped.
        Engine::Log::SetSink([this](Engine::LogLevel level, const std::string& message) {
            if (level == Engine::LogLevel::Error || level == Engine::LogLevel::Warning)
                m_logged.emplace_back(message);
        });
    }
    void TearDown() override {
        Engine::Log::ResetSink();
        TemplateServiceTest::TearDown();
    }
    // Returns a reference into the loaded settings, not a copy; a test that wants different
    // settings has to copy them first. The check is an EXPECT because ASSERT macros can't be used
    // in a function that returns a value.
    static const Settings& Speed() {
        auto settings = Stelvo::GetGameSettings();
        EXPECT_TRUE(settings && settings->upgrades && settings->upgrades->speedSettings);
        return *settings->upgrades->speedSettings;
    }
    static void RegisterSpeed() { UpgradeManager::Instance()->Register("Speed", Speed(), 0); }

    // GoogleTest builds a new fixture object for each test, so this starts empty every time.
    std::vector<std::string> m_logged;
};

TEST_F(UpgradeManagerTest, LevelsAreSavedPerNameAndReadBackAtRegistration) {
    RegisterSpeed();
    UpgradeManager* manager = UpgradeManager::Instance();
    std::vector<std::string> heard;
    UpgradeManager::UpgradeUpgraded.Subscribe([&heard](const std::string& name) { heard.push_back(name); });
    EXPECT_EQ(manager->GetLevel("Speed"), 0);
    // Level -1 stands for the current level, so it matches level 0 here and level 2 after the two
    // upgrades.
    EXPECT_EQ(manager->GetCost("Speed", -1), manager->GetCost("Speed", 0));
    manager->Upgrade("Speed", false);
    manager->Upgrade("Speed", false);
    EXPECT_EQ(manager->GetLevel("Speed"), 2);
    EXPECT_EQ(manager->GetCost("Speed", -1), manager->GetCost("Speed", 2));
    EXPECT_EQ(heard, (std::vector<std::string>{"Speed", "Speed"}));
    EXPECT_EQ(manager->GetLastUpgradeType(), "Speed");
    // The last upgrade type is cleared when the name matches it; "Stealth" was not the last
    // upgrade and leaves "Speed" in place.
    manager->LastUpgradePurchasedForVideo("Stealth");
    EXPECT_EQ(manager->GetLastUpgradeType(), "Speed");
    manager->LastUpgradePurchasedForVideo("Speed");
    EXPECT_EQ(manager->GetLastUpgradeType(), "");

    SaveAndRestart();
    // The level comes back through registration, so Speed is registered again before it is read.
    // Instance() is also asked anew, so the check doesn't depend on the old pointer surviving the
    // restart.
    RegisterSpeed();
    EXPECT_EQ(UpgradeManager::Instance()->GetLevel("Speed"), 2);
}

TEST_F(UpgradeManagerTest, AnUpgradeRecordsItsProgressionAndSendsUpgradePressed) {
    RegisterSpeed();
    UpgradeManager* manager = UpgradeManager::Instance();
    // Read before the upgrade because the event reports the price paid at level 0, while its level
    // parameter is the one reached, 1.
    const int64_t cost = manager->GetCost("Speed", 0);
    manager->Upgrade("Speed", true);

    const auto progressions = m_records.SentNamed("progression");
    // A fatal check, since the lines below index the first element; the same holds for the other
    // ASSERT_EQ size checks here.
    ASSERT_EQ(progressions.size(), 1u);
    EXPECT_EQ(MemberOf(progressions[0].data, "app_action_type").AsString(), "speed");
    EXPECT_EQ(MemberOf(progressions[0].data, "app_action_value").AsInt(), 1);
    // The interaction record comes from passing true to Upgrade, which also sets reward_used in
    // the event.
    const auto interactions = m_records.SentNamed("player_interaction");
    ASSERT_EQ(interactions.size(), 1u);
    EXPECT_EQ(MemberOf(interactions[0].data, "app_action_type").AsString(), "ACCEPT");

    ASSERT_EQ(m_router.events.size(), 1u);
    const auto& sent = m_router.events[0];
    EXPECT_EQ(sent.name, "upgrade_pressed");
    ASSERT_EQ(sent.params.size(), 4u);
    EXPECT_EQ(sent.params[0].name, "upgrade_id");
    EXPECT_EQ(sent.params[0].value.AsString(), "speed");
    EXPECT_EQ(sent.params[1].name, "upgrade_cost");
    EXPECT_EQ(sent.params[1].value.AsLong(), cost);
    EXPECT_EQ(sent.params[2].name, "upgrade_level");
    EXPECT_EQ(sent.params[2].value.AsInt(), 1);
    EXPECT_EQ(sent.params[3].name, "reward_used");
    EXPECT_TRUE(sent.params[3].value.AsBool());

    // Dots of the name become "_" in the id; a coin upgrade adds no interaction.
    UpgradeData dotted;
    manager->Register("Meta.Speed", dotted, 0);
    manager->Upgrade("Meta.Speed", false);
    // Looks up the newest event afresh, as the earlier reference may no longer be valid once the
    // list has grown.
    EXPECT_EQ(m_router.events.back().params[0].value.AsString(), "meta_speed");
    // Still the one record from the first upgrade.
    EXPECT_EQ(m_records.SentNamed("player_interaction").size(), 1u);
}

// Ruling: a second Register keeps index, level and hint flag and replaces the data.
TEST_F(UpgradeManagerTest, ASecondRegistrationReplacesTheDataAndKeepsTheLevel) {
    UpgradeManager* manager = UpgradeManager::Instance();
    UpgradeData first;
    first.SetName("first");
    manager->Register("Speed", first, 0);
    // Level and hint flag are moved off their starting values first; otherwise a reset by the
    // second Register would go unnoticed.
    manager->Upgrade("Speed", false);
    manager->SetUpgradeHintActive("Speed", true);
    UpgradeData second;
    second.SetName("second");
    manager->Register("Speed", second, 0);
    EXPECT_EQ(manager->NumberOfUpgrades(), 1);
    EXPECT_EQ(manager->GetName("Speed"), "second");
    EXPECT_EQ(manager->GetLevel("Speed"), 1);
    EXPECT_TRUE(manager->AreAllHintsActive());
    // The repeated registration is accepted but leaves one warning or error in the log.
    ASSERT_EQ(m_logged.size(), 1u);
}

// Bad input: a name never registered answers 0, false or "" and logs once.
TEST_F(UpgradeManagerTest, ANameNeverRegisteredAnswersNothingAndLogsOnce) {
    UpgradeManager* manager = UpgradeManager::Instance();
    EXPECT_EQ(manager->GetLevel("Nope"), 0);
    EXPECT_EQ(manager->GetCost("Nope", 3), 0);
    EXPECT_EQ(manager->GetValue("Nope", -1), 0.0f);
    EXPECT_FALSE(manager->IsAtLevelCap("Nope"));
    EXPECT_EQ(manager->GetCostFormatted("Nope", 0, "#,##0"), "");
    EXPECT_EQ(manager->GetValueFormatted("Nope", 0), "");
    EXPECT_EQ(manager->GetName("Nope"), "");
    EXPECT_EQ(manager->GetCostAdLocation("Nope"), "");
    EXPECT_FALSE(manager->GetAdPersists("Nope"));
    // Calls that would change state are ignored too: no event is sent and no entry is created for
    // the name.
    manager->Upgrade("Nope", false);
    manager->SetUpgradeHintActive("Nope", true);
    // One message covers all the calls above, so repeated queries on an unknown name don't flood
    // the log.
    EXPECT_EQ(m_logged.size(), 1u);
    EXPECT_TRUE(m_router.events.empty());
    EXPECT_EQ(manager->NumberOfUpgrades(), 0);
}

TEST_F(UpgradeManagerTest, HintsAllActiveOnlyWhenEveryFlagIsSet) {
    UpgradeManager* manager = UpgradeManager::Instance();
    // With nothing registered there is no inactive flag, so the answer is true.
    EXPECT_TRUE(manager->AreAllHintsActive());
    manager->Register("A", UpgradeData(), 0);
    manager->Register("B", UpgradeData(), 0);
    // A new registration starts with its hint off.
    EXPECT_FALSE(manager->AreAllHintsActive());
    manager->SetUpgradeHintActive("A", true);
    EXPECT_FALSE(manager->AreAllHintsActive());
    manager->SetUpgradeHintActive("B", true);
    EXPECT_TRUE(manager->AreAllHintsActive());
}

TEST_F(UpgradeManagerTest, SettingsSectionsBuildTheDataAndUpdatesReplaceIt) {
    RegisterSpeed();
    UpgradeManager* manager = UpgradeManager::Instance();
    int configured = 0;
    UpgradeManager::Configured.Subscribe([&configured] { ++configured; });
    // Raises Configured once and leaves the manager localised, which is why the name checked below
    // differs from the raw text in the settings.
    manager->Configure(true);
    EXPECT_EQ(configured, 1);
    EXPECT_TRUE(manager->Localised());
    const Settings& speed = Speed();
    EXPECT_EQ(manager->GetCostAdLocation("Speed"), std::string(*speed.cost->videoRewardAdLocation));
    EXPECT_EQ(manager->GetCantAffordVideoRewardTarget("Speed"), speed.cost->numberOfUpgradesUnaffordableBeforeFreeOffer);
    EXPECT_EQ(manager->GetOrder("Speed"), speed.order);
    EXPECT_NE(manager->GetName("Speed"), std::string(*speed.upgradeName));  // localised

    Settings changed = speed;
    // Copying Settings copies the pointer to its cost, so the copy needs a Cost of its own;
    // writing through the shared one would alter the loaded settings for everyone reading them.
    changed.cost = std::make_shared<Settings::Cost>(*speed.cost);
    changed.cost->exponential = false;
    changed.cost->quadratic = false;
    changed.cost->initialValue = 7;
    changed.cost->increaseValue = 3.0f;
    changed.levelCapSettings = nullptr;
    // Upgrading before the update shows that UpdateUpgrade swaps the data but keeps the level at
    // 1.
    manager->Upgrade("Speed", false);
    manager->UpdateUpgrade("Speed", changed);
    EXPECT_EQ(manager->GetLevel("Speed"), 1);
    // The current level is 1 and the new curve is linear: 7 + 3 x 1 = 10. A lost level would give
    // 7.
    EXPECT_EQ(manager->GetCost("Speed", -1), 10);
    // The changed settings carry no level cap section, so no level counts as capped.
    EXPECT_FALSE(manager->IsAtLevelCap("Speed"));
}

}  // namespace
