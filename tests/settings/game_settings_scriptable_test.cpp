// The packaged default settings document: complete, loadable, and tuned so
// that the game's rules work with it; a damaged asset loads as none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "platform/net/link_opener.h"
#include "settings/document/game_settings_extensions.h"
#include "settings/document/game_settings_scriptable.h"
#include "settings/document/game_settings_scriptable_base.h"
#include "settings/manager/game_settings_interface.h"
#include "settings/settings_sections.h"
#include "tests/support/frame_driver.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVCore::Utils::JsonList;
using SVCore::Utils::JsonTable;
using SVCore::Utils::JsonValue;

// Paths of every null in a stored form: an absent section, array or text.
void Nulls(const JsonValue& value, const std::string& path, std::vector<std::string>& out) {
    // A null is recorded under its own path, and a null at the very top is recorded as an empty
    // string, so even that leaves the result non-empty. The root's keys get no leading dot because
    // the path is still empty there: member "b" of "a" is reported as "a.b".
    if (value.IsNone()) out.push_back(path);
    if (const JsonTable* table = value.GetTable())
        for (const auto& [key, member] : *table) Nulls(member, path.empty() ? key : path + "." + key, out);
    // List elements add their index without a dot, so a null title in the second element of "a.b"
    // is reported as "a.b[1].title".
    if (const JsonList* list = value.GetList())
        for (size_t i = 0; i < list->size(); ++i) Nulls((*list)[i], path + "[" + std::to_string(i) + "]", out);
}

// Loads the packaged asset afresh for each test and keeps only its document.
class PackagedSettingsTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const auto asset = GameSettingsScriptable::Load();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests can
        // dereference m_doc without checking it.
        ASSERT_NE(asset, nullptr);
        ASSERT_NE(asset->gameSettings, nullptr);
        m_doc = asset->gameSettings;
    }
    // Shares ownership with the asset, so the document outlives the local asset pointer in SetUp.
    std::shared_ptr<GameSettings> m_doc;
};

TEST_F(PackagedSettingsTest, HoldsEverySectionAndValue) {
    std::vector<std::string> nulls;
    // Walks the stored form instead of naming sections, so a section added to that form later is
    // covered too. Comparing with an empty list, not just testing for emptiness, makes a failure
    // print the path of each null.
    Nulls(JsonValue(m_doc->GenerateStoredTable()), "", nulls);
    EXPECT_EQ(nulls, std::vector<std::string>{});
    EXPECT_EQ(m_doc->gameID, GameSettings::GAME_ID);
    EXPECT_EQ(m_doc->GetObjectID(), GameSettings::OBJECT_ID);
    EXPECT_EQ(m_doc->objectType, GameSettings::TYPE_ID);
    // The one value that no back-end copy can set.
    EXPECT_GT(m_doc->taserSettings->timeBeforeNoThanks, 0.0f);
}

// Relations between values that the game's rules need to play well.
TEST_F(PackagedSettingsTest, TuningFitsTheGameRules) {
    const GameSettings& d = *m_doc;
    // One relation and its result. The conditions are evaluated while the table is being built,
    // before any is reported, so each section they dereference has to be present in the document.
    struct Rule {
        const char* what;
        bool holds;
    };
    const auto& player = *d.playerSettings;
    const auto& difficulty = *d.dynamicDifficultySettings;
    const auto& taser = *d.taserSettings;
    const auto& upgrades = *d.upgrades;
    const auto& offline = *upgrades.offlineUpgradeSettings;
    const auto& prizeBox = *d.gameplaySettings->prizeBoxSettings;
    const auto& progress = *d.gameplaySettings->progressRewardSettings;
    const auto& ads = *d.GetAdSettings();
    // The first entry with the given location decides, and a location that is not listed counts as
    // not shown.
    auto listed = [&ads](const char* location) {
        for (const auto& l : *ads.interstitialLocationSettings)
            if (l->location == location) return l->canShow;
        return false;
    };
    // The rules compare values with each other more than with fixed numbers, so retuning is free
    // within them. With a start speed of 5 and an upgrade speed of 7, the decrease must lie
    // strictly between 0 and 2, or one step would use up the whole bought gain. A prize order of 5
    // entries allows repeating the last 5 but not 6.
    const std::vector<Rule> rules = {
        {"the burglar moves", player.playerStartSpeed > 0.0f && player.turnSpeed > 0.0f},
        {"a speed upgrade is faster than the start speed", player.playerUpgradeSpeed > player.playerStartSpeed},
        {"the bought speed wears off slowly",
         player.playerSpeedDecrease > 0.0f && player.playerSpeedDecrease < player.playerUpgradeSpeed - player.playerStartSpeed},
        {"drags steer", player.forwardMovementSensitivity > 0.0f && player.strafeMovementSensitivity > 0.0f},
        {"takedowns need closeness", player.minAttackDistance > 0.0f && player.attackOffset >= 0.0f},
        {"the taser reaches farther than a takedown", taser.minAttackDistance > player.minAttackDistance},
        {"the taser is offered after failures", taser.failsUntilTaserOffer > 0 && taser.repeatTaserOffer > 0},
        {"difficulty bounds hold the default",
         difficulty.minDynamicDifficultyLevel <= difficulty.defaultDynamicDifficultyLevel &&
             difficulty.defaultDynamicDifficultyLevel <= difficulty.maxDynamicDifficultyLevel},
        {"difficulty moves", difficulty.dynamicDifficultyIncreaseAmount > 0 && difficulty.dynamicDifficultyDecreaseAmount > 0},
        {"stages earn", d.earningSettings->stageBase > 0.0f && d.earningSettings->levelBase > d.earningSettings->stageBase},
        {"worlds loop", d.gameplaySettings->repeatLastXLevels >= 1},
        {"offline earnings need time away", 0 < offline.minTimeAway && offline.minTimeAway < offline.maxTimeAway},
        {"upgrades cost and grow",
         upgrades.speedSettings->cost->initialValue > 0 && upgrades.stealthSettings->cost->initialValue > 0 &&
             offline.cost->initialValue > 0 && upgrades.speedSettings->cost->increaseValue > 1.0f},
        {"upgrades show in their own places",
         upgrades.speedSettings->order != offline.order && offline.order != upgrades.stealthSettings->order},
        {"the prize box gives keys and prizes", prizeBox.giveKeyEveryX > 0 && !prizeBox.prizeOrder->empty()},
        {"prize repeats stay within the list",
         prizeBox.repeatLastXPrizeOrder <= static_cast<int32_t>(prizeBox.prizeOrder->size()) &&
             prizeBox.repeatLastCosmeticUnlockOrder <= static_cast<int32_t>(prizeBox.cosmeticUnlockOrder->size())},
        {"progress rewards progress", progress.progressTowardsRewardDefault > 0 && progress.progressTowardsRewardDefault <= 100},
        {"cosmetics unlock in an order", !d.gameplaySettings->cosmeticSettings->cosmeticUnlockOrder->empty()},
        {"interstitials show where the game asks", listed("level_complete") && listed("level_failed")},
        {"every kind of advertisement has a provider",
         [&d] {
             // The lambda is called on the spot so that one waterfall object is fetched and held
             // for all four checks.
             const auto w = GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(d);
             return !w->interstitial->empty() && !w->reward->empty() && !w->banner->empty() && !w->playable->empty();
         }()},
        {"the rating prompt may show", d.ratingsSettings->androidEnabled},
        {"the ledger keeps its floors", d.mutationHistorySettings->defaultTimeOut >= 10000},
        {"the game plays offline", !GameSettingsExtensions::GetForceConnectionSettings(d)->enabled},
        {"the earnings buttons wait to show", d.levelCompleteVideoRewardButton->collectButtonDelayTime > 0 &&
                                                  d.offlineEarningsVideoRewardButton->collectButtonDelayTime > 0},
        {"the offline reminder has its texts",
         !d.projectPushNotificationSettings->maxOfflineEarnings->title->empty() &&
             !d.projectPushNotificationSettings->maxOfflineEarnings->message->empty()},
    };
    // EXPECT rather than ASSERT lets one run report each broken rule by its text.
    for (const Rule& rule : rules) EXPECT_TRUE(rule.holds) << rule.what;
}

TEST_F(PackagedSettingsTest, LinksAreOnesTheOpenerAccepts) {
    const GameSettings& d = *m_doc;
    // Pointers avoid copying the optionals; the list needs all four links to have the same type.
    for (const auto* link : {&d.links->appstoreAndroidURL, &d.links->publishingLink, &d.gdpr->privacyPolicyLink,
                             &d.subscriptionSettings->privacyAndTermsLink}) {
        // Must come before the check below, since dereferencing an empty optional is undefined.
        // The first star there follows the pointer, the second opens the optional.
        ASSERT_TRUE(link->has_value());
        EXPECT_TRUE(Platform::LinkOpener::IsAllowedURL(**link)) << **link;
    }
}

static_assert(std::is_abstract_v<GameSettingsScriptableBase>, "only a derived settings asset can be made");
// Holds for private inheritance as well; the conversion to a base pointer in the next test is what
// needs it to be public.
static_assert(std::is_base_of_v<GameSettingsScriptableBase, GameSettingsScriptable>);

TEST_F(PackagedSettingsTest, TheAssetIsASettingsAssetThatTheInterfaceHandsOn) {
    std::shared_ptr<GameSettingsScriptableBase> held = GameSettingsScriptable::Load();
    // Gives null both when loading failed and when the object is of another type, so the one
    // assertion after it covers both.
    const auto asset = std::dynamic_pointer_cast<GameSettingsScriptable>(held);
    ASSERT_NE(asset, nullptr);
    auto* settingsInterface =
        Engine::GameObject::Create("GameSettings")->AddComponent<SVGameSettings::Interface::GameSettingsInterface>();
    EXPECT_EQ(settingsInterface->GetGameSettings(), nullptr) << "no asset: none";
    settingsInterface->SetGameSettingsScriptable(asset);
    // Shared pointers compare by address, so a copy with equal values would fail here.
    EXPECT_EQ(settingsInterface->GetGameSettings(), asset->gameSettings) << "the asset's object itself";
}

TEST_F(PackagedSettingsTest, DamagedAssetsLoadAsNone) {
    TestSupport::TempDir dir("heist-settings-asset");
    // Opening an output stream does not create missing directories, so the folder has to exist
    // before the first case is written.
    std::filesystem::create_directories(dir.File("Settings"));
    struct DamageCase {
        const char* what;
        const char* text;  // none: no file
    };
    // Each case gets one step further than the one before: no file, unparsable text, a root that
    // is no object, a missing "gameSettings" key, and a key holding text instead of an object.
    const std::vector<DamageCase> cases = {
        {"no file", nullptr},
        {"torn text", R"({"gameSettings": {"gameID": "vantrel", "links": {)"},
        {"not an object", R"([1, 2, 3])"},
        {"no document", R"({"settings": {}})"},
        {"a document of another kind", R"({"gameSettings": "vantrel"})"},
    };
    Engine::Resources::SetRoot(dir.Path());
    for (const DamageCase& c : cases) {
        // Clears the previous case's file, so a case without text really finds none; removing a
        // missing file is no error.
        std::filesystem::remove(dir.File("Settings/GameSettings.json"));
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before Load reads it.
        if (c.text) std::ofstream(dir.File("Settings/GameSettings.json")) << c.text;
        Engine::Resources::ResetState();
        // Set after the reset so that the temporary directory is the root in force for this load.
        Engine::Resources::SetRoot(dir.Path());
        // A new capture per case, so an error logged for an earlier case cannot satisfy this one.
        Engine::LogCapture log;
        EXPECT_EQ(GameSettingsScriptable::Load(), nullptr) << c.what;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Settings/GameSettings")) << c.what;
    }
    // Keeps the temporary root from carrying over into later tests; it runs before the directory
    // object goes out of scope.
    Engine::Resources::ResetState();
}

}  // namespace
