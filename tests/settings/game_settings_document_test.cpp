// The settings document's rules: a new document, registration orders, keys
// that differ from their fields, arrays and conversions at settings keys,
// which copy the object cache keeps, the Android-first getters, the Android
// switches of the store and rating sections, and the type id.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "backend/model/server_object_factory.h"
#include "backend/model/server_object_mappings.h"
#include "settings/document/game_settings_extensions.h"
#include "settings/document/market_extension.h"
#include "settings/document/rating_extension.h"
#include "settings/settings_sections.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/frame_driver.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SettingsTest::JsonTable;
using SettingsTest::JsonValue;
using SVServer::Server::ServerObjectFactory;
using SVServer::Server::ServerObjectMappings;

// Decodes the text and parses it into a new document, so what the JSON does not name keeps its
// constructor default. Text that is not a table fails the test but still yields a document, with
// nothing parsed, so callers dereference the result without a null check.
std::shared_ptr<GameSettings> ParseText(const std::string& json) {
    const JsonValue decoded = JSON::JsonDecode(json);
    EXPECT_TRUE(decoded.IsTable()) << json;
    auto doc = std::make_shared<GameSettings>();
    // EXPECT_TRUE records a failure and carries on, so this second check keeps AsTable away from a
    // value that is no table.
    if (decoded.IsTable()) doc->ParseResponse(decoded.AsTable(), true);
    return doc;
}

// Every section field of the root, to tell present from absent ones.
struct RootSection {
    // The key in the JSON, which is not always the field's name: "crossPromotionGlobalSettings"
    // fills crossPromotionSettings and "analyticsSampling" fills analitycsSamplingSettings.
    const char* key;
    // A function rather than a member pointer, because the fields have different types: most are
    // shared pointers to their own section class, while pushNotificationInfos is an optional whose
    // presence is has_value().
    std::function<bool(const GameSettings&)> present;
};
// Makes the entry for a section held by shared pointer. S is deduced from the field, so one helper
// serves them all, and the lambda keeps its own copy of the member pointer. A section counts as
// present once the object exists, even if none of its keys were sent.
template <class S>
RootSection Section(const char* key, std::shared_ptr<S> GameSettings::*field) {
    return {key, [field](const GameSettings& d) { return d.*field != nullptr; }};
}
// The order of this list is part of the expectations, because PresentSections reports in it and
// the tests compare whole vectors: taserSettings comes before ratingsSettings, and that before
// gdpr. A new root section needs an entry here, or these tests cannot notice that it is present.
const std::vector<RootSection>& RootSections() {
    static const std::vector<RootSection> sections = {
        Section("gameplaySettings", &GameSettings::gameplaySettings),
        Section("upgrades", &GameSettings::upgrades),
        Section("offlineEarningsVideoRewardButton", &GameSettings::offlineEarningsVideoRewardButton),
        Section("levelCompleteVideoRewardButton", &GameSettings::levelCompleteVideoRewardButton),
        Section("playerSettings", &GameSettings::playerSettings),
        Section("dynamicDifficultySettings", &GameSettings::dynamicDifficultySettings),
        Section("taserSettings", &GameSettings::taserSettings),
        Section("earningSettings", &GameSettings::earningSettings),
        Section("projectPushNotificationSettings", &GameSettings::projectPushNotificationSettings),
        Section("webImageSettings", &GameSettings::webImageSettings),
        {"pushNotificationInfos", [](const GameSettings& d) { return d.pushNotificationInfos.has_value(); }},
        Section("pushNotificationSettings", &GameSettings::pushNotificationSettings),
        Section("links", &GameSettings::links),
        Section("forceConnectionSettings", &GameSettings::forceConnectionSettings),
        Section("forceConnectionSettingsAndroid", &GameSettings::forceConnectionSettingsAndroid),
        Section("crossPromotionGlobalSettings", &GameSettings::crossPromotionSettings),
        Section("ratingsSettings", &GameSettings::ratingsSettings),
        Section("mutationHistorySettings", &GameSettings::mutationHistorySettings),
        Section("subscriptionSettings", &GameSettings::subscriptionSettings),
        Section("analyticsSampling", &GameSettings::analitycsSamplingSettings),
        Section("firehoseSettings", &GameSettings::firehoseSettings),
        Section("gdpr", &GameSettings::gdpr),
        Section("adSettings", &GameSettings::adSettings),
        Section("adSettingsAndroid", &GameSettings::adSettingsAndroid),
        Section("adPlacementProviderWaterfall", &GameSettings::adPlacementProviderWaterfall),
        Section("adPlacementProviderWaterfallAndroid", &GameSettings::adPlacementProviderWaterfallAndroid),
        Section("marketSettings", &GameSettings::marketSettings),
        Section("pellorSettings", &GameSettings::pellorSettings),
    };
    return sections;
}
// Asks each entry in list order and returns the keys of the sections that exist. For a new
// document that is {"ratingsSettings", "gdpr"}.
std::vector<std::string> PresentSections(const GameSettings& doc) {
    std::vector<std::string> present;
    for (const RootSection& s : RootSections())
        if (s.present(doc)) present.push_back(s.key);
    return present;
}

// Nothing is parsed here, so the values come from construction alone. Comparing the complete list
// of present sections catches an extra section as well as a missing one.
TEST(SettingsDocument, NewDocumentHoldsOnlyTheRatingsAndConsentSections) {
    const GameSettings doc;
    EXPECT_EQ(doc.abGroup, "default");
    // A new document names no game. IsNewer refuses such a document whatever its time, as the
    // "later, no game id" row further down shows.
    EXPECT_EQ(doc.gameID, std::nullopt);
    EXPECT_EQ(PresentSections(doc), (std::vector<std::string>{"ratingsSettings", "gdpr"}));

    EXPECT_TRUE(doc.ratingsSettings->iosNative);
    EXPECT_FALSE(doc.ratingsSettings->androidEnabled);
    // The key table in the keys test expects the same 4 and 2 when the section arrives without
    // these keys, so a changed default has to be changed there too.
    EXPECT_EQ(doc.ratingsSettings->ratingReviewThreshold, 4);
    EXPECT_EQ(doc.ratingsSettings->showAfterXGames, 2);

    EXPECT_FALSE(doc.gdpr->enabled);
    EXPECT_EQ(doc.gdpr->showGDPRReminderEveryX, 2);
    EXPECT_EQ(doc.gdpr->interstitialGlobalCoolDownNoConsentMultiplier, 1.0f);
    // Stops the test here if the list is absent, since the next check dereferences the optional.
    ASSERT_TRUE(doc.gdpr->euCountries);
    // Contents and order both count. The 29 codes are written out here, while the keys test takes
    // its expectation from GDPR::DefaultEuCountries() itself, so a change to the list shows up
    // here and not there.
    EXPECT_EQ(*doc.gdpr->euCountries,
              (std::vector<std::string>{"GB", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                        "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
                                        "PL", "PT", "RO", "SK", "SI", "ES", "SE", "CH", "AT"}));
}

TEST(SettingsDocument, NewSectionsCarryTheirOwnDefaults) {
    const GameSettings::UpgradeSettings upgrade;
    // The default is -1 because 0 is a value a document can send, as the "uncapped" row below does
    // with "order": 0.
    EXPECT_EQ(upgrade.order, -1);
    // Nested sections start out null, so a reader of a new upgrade has to check each pointer
    // before following it.
    EXPECT_EQ(upgrade.cost, nullptr);
    EXPECT_EQ(upgrade.value, nullptr);
    EXPECT_EQ(upgrade.levelCapSettings, nullptr);
    const GameSettings::UpgradeSettings::Cost cost;
    // Four of these defaults are not the zero of their type: -1, -1, true and 100. Clearing the
    // object to zero instead of running its initialisers would break them.
    EXPECT_EQ(cost.numberOfUpgradesUnaffordableBeforeFreeOffer, -1);
    EXPECT_EQ(cost.attemptsWhilstAvailableBeforeUpgradeHint, -1);
    EXPECT_TRUE(cost.forceUpgradeOnHint);
    EXPECT_EQ(cost.freeUpgradeAfterUpgradingChance, 100);
    EXPECT_EQ(cost.initialValue, 0);
    EXPECT_FALSE(cost.exponential);
    const AdSettings ads;
    EXPECT_TRUE(ads.regularBannersEnabled);
    EXPECT_FALSE(ads.rectangularBannersEnabled);
    // An absent list is an empty optional and not an empty vector, so it has to be tested before
    // it is indexed.
    EXPECT_EQ(ads.interstitialLocationSettings, std::nullopt);
    EXPECT_EQ(GameSettings::PrizeBoxSettings().prizeOrderScalar, 1.0f);
    EXPECT_EQ(MutationHistorySettings().defaultTimeOut, 10);
}

// The orders the key tables must keep: the document keys first, the service
// keys, then the game's; the template's gameplay keys before the game's; the
// prize box and the value curve out of declaration order.
TEST(SettingsDocument, KeysRegisterInTheirOrder) {
    struct OrderCase {
        const char* what;
        // A type_index because it can be copied into the vector, which a type_info cannot; typeid
        // converts to it implicitly.
        std::type_index type;
        std::vector<std::string> keys;
    };
    const std::vector<OrderCase> cases = {
        {"root", typeid(GameSettings),
         {"object_id", "object_type", "deleted_on", "created_on", "updated_on", "gameID", "abGroup", "webImageSettings",
          "pushNotificationInfos", "pushNotificationSettings", "links", "forceConnectionSettings",
          "forceConnectionSettingsAndroid", "crossPromotionGlobalSettings", "ratingsSettings", "mutationHistorySettings",
          "subscriptionSettings", "analyticsSampling", "firehoseSettings", "gdpr", "adSettings", "adSettingsAndroid",
          "adPlacementProviderWaterfall", "adPlacementProviderWaterfallAndroid", "marketSettings", "pellorSettings",
          "gameplaySettings", "upgrades", "offlineEarningsVideoRewardButton", "levelCompleteVideoRewardButton",
          "playerSettings", "dynamicDifficultySettings", "taserSettings", "earningSettings",
          "projectPushNotificationSettings"}},
        {"gameplay", typeid(GameSettings::GameplaySettings),
         {"showNoAds", "prizeBoxSettings", "cosmeticSettings", "progressRewardSettings", "repeatLastXLevels",
          "hideControlFTUEAfterXDistance", "laserDontFailUntilStageX", "onScreenJoystick", "offerBribeRV",
          "timeForBribeAvailable", "oneBribePerStage"}},
        {"prize box", typeid(GameSettings::PrizeBoxSettings),
         {"giveKeyEveryX", "prizeOrder", "cosmeticUnlockOrder", "adLocation", "timeBeforeNoThanksAppears",
          "forceCosmeticAfterX", "repeatLastXPrizeOrder", "enabled", "repeatLastCosmeticUnlockOrder",
          "prizeOrderScalar"}},
        {"value curve", typeid(GameSettings::UpgradeSettings::Value),
         {"exponential", "quadratic", "initialValue", "increaseValue"}},
        {"cross-promotion", typeid(CrossPromotionSettings),
         {"maxAdDownloadTime", "imageBackupDisplayTime", "noAdsGivesBootAds", "videoCacheExpireTime"}},
        {"taser (one field without a key)", typeid(GameSettings::TaserSettings),
         {"failsUntilTaserOffer", "repeatTaserOffer", "minAttackDistance", "offerStunGunEveryXStages",
          "dontOfferStunGunIfUsedInPreviousXStages", "useStunGunButton", "startDisplayingStunGunButtonAtStage",
          "displayStunGunButtonEveryXStages", "distanceFromStartToDismissStunGunButton", "freeStunGunActive",
          "giveFreeStunGunOnStage", "doWeOfferFreeStunGunIfPreviouslyUsed"}},
    };
    // Only the root is asked for its mappings, yet the loop looks up nested classes by type as
    // well, so this call has to come before the first GetKeys.
    GameSettings().GetMappings();
    for (const OrderCase& c : cases) {
        const std::vector<std::string>* keys = ServerObjectMappings::GetKeys(c.type);
        // A class without a table ends the whole test, because the next line dereferences the
        // pointer. A wrong order only records a failure, and the remaining rows still run.
        ASSERT_NE(keys, nullptr) << c.what;
        EXPECT_EQ(*keys, c.keys) << c.what;
    }
}

// Called without an argument, GenerateHashTable must leave out every field even though the full
// fixture has filled the document. The forms test passes false to get the full table instead.
TEST(SettingsDocument, NothingIsUploadable) {
    auto doc = std::make_shared<GameSettings>();
    doc->ParseResponse(SettingsTest::FullDocumentFixture(), true);
    EXPECT_TRUE(doc->GenerateHashTable().Empty());
}

// Single members against what the document makes of them.
struct MemberCase {
    const char* what;
    const char* json;
    // Receives the document freshly parsed from this row's JSON, so no row sees what another one
    // set.
    std::function<void(const GameSettings&)> check;
};

TEST(SettingsDocument, MembersAtSettingsKeys) {
    const std::vector<MemberCase> cases = {
        {"only the taser section", R"({"gameID": "vantrel", "taserSettings": {"repeatTaserOffer": 2}})",
         [](const GameSettings& d) {
             // The JSON names only the taser section; the other two were made by the constructor.
             // Their order is that of RootSections, not that of the JSON.
             EXPECT_EQ(PresentSections(d), (std::vector<std::string>{"taserSettings", "ratingsSettings", "gdpr"}));
             EXPECT_EQ(d.taserSettings->repeatTaserOffer, 2);
             EXPECT_EQ(d.taserSettings->failsUntilTaserOffer, 0);
             EXPECT_EQ(d.taserSettings->minAttackDistance, 0.0f);
             EXPECT_FALSE(d.taserSettings->useStunGunButton);
             EXPECT_EQ(d.ratingsSettings->ratingReviewThreshold, 4);
             EXPECT_EQ(d.gdpr->euCountries->size(), 29u);
         }},
        {"the field name of the cross-promotion key is no key",
         R"({"crossPromotionSettings": {"maxAdDownloadTime": 5000}})",
         [](const GameSettings& d) { EXPECT_EQ(d.crossPromotionSettings, nullptr); }},
        {"the field name of the sampling key is no key",
         R"({"analitycsSamplingSettings": {"pellorMandatoryEvents": ["a"]}})",
         [](const GameSettings& d) { EXPECT_EQ(d.analitycsSamplingSettings, nullptr); }},
        {"the ambient image time is read from its own key only",
         R"({"crossPromotionGlobalSettings": {"ambientImageBackupDisplayTime": 9000, "imageBackupDisplayTime": 3000}})",
         [](const GameSettings& d) { EXPECT_EQ(d.crossPromotionSettings->ambientImageBackupDisplayTime, 3000); }},
        {"the taser's no-thanks delay has no key",
         R"({"taserSettings": {"timeBeforeNoThanks": 2000}})",
         [](const GameSettings& d) { EXPECT_EQ(d.taserSettings->timeBeforeNoThanks, 0.0f); }},
        {"an empty gameplay section keeps its defaults and has no nested sections",
         R"({"gameplaySettings": {}})",
         [](const GameSettings& d) {
             // The object being sent is enough to create the section with its defaults 1, 20 and
             // 1. The nested sections need their own keys to come into being, so they stay null.
             EXPECT_EQ(d.gameplaySettings->repeatLastXLevels, 1);
             EXPECT_EQ(d.gameplaySettings->hideControlFTUEAfterXDistance, 20);
             EXPECT_EQ(d.gameplaySettings->laserDontFailUntilStageX, 1);
             EXPECT_EQ(d.gameplaySettings->prizeBoxSettings, nullptr);
             EXPECT_EQ(d.gameplaySettings->cosmeticSettings, nullptr);
             EXPECT_EQ(d.gameplaySettings->progressRewardSettings, nullptr);
         }},
        {"a prize box without its scalar keeps 1.0", R"({"gameplaySettings": {"prizeBoxSettings": {"enabled": true}}})",
         [](const GameSettings& d) { EXPECT_EQ(d.gameplaySettings->prizeBoxSettings->prizeOrderScalar, 1.0f); }},
        {"an upgrade without a level cap is uncapped", R"({"upgrades": {"speedSettings": {"order": 0}}})",
         [](const GameSettings& d) {
             // Null is how a missing cap shows. The sibling upgrade was not sent either, so the
             // presence of one upgrade says nothing about the others.
             EXPECT_EQ(d.upgrades->speedSettings->levelCapSettings, nullptr);
             EXPECT_EQ(d.upgrades->offlineUpgradeSettings, nullptr);
         }},
        {"a country list replaces the default list", R"({"gdpr": {"euCountries": ["US"]}})",
         [](const GameSettings& d) { EXPECT_EQ(d.gdpr->euCountries, (std::vector<std::string>{"US"})); }},
        {"an empty country list keeps the default list", R"({"gdpr": {"euCountries": []}})",
         [](const GameSettings& d) { EXPECT_EQ(d.gdpr->euCountries->size(), 29u); }},
        {"an empty array keeps an absent list absent", R"({"gameplaySettings": {"prizeBoxSettings": {"prizeOrder": []}}})",
         [](const GameSettings& d) { EXPECT_EQ(d.gameplaySettings->prizeBoxSettings->prizeOrder, std::nullopt); }},
        {"overrides keep negative entries",
         R"({"gameplaySettings": {"progressRewardSettings": {"progressTowardsRewardOverride": [10, -1, 25]}}})",
         [](const GameSettings& d) {
             // The -1 has to survive at its own index: dropping it would move 25 from position 2
             // to position 1.
             EXPECT_EQ(d.gameplaySettings->progressRewardSettings->progressTowardsRewardOverride,
                       (std::vector<int32_t>{10, -1, 25}));
         }},
        {"numbers convert to the field's kind",
         R"({"ratingsSettings": {"ratingReviewThreshold": 3.0, "showAfterXGames": "5"},
             "upgrades": {"speedSettings": {"order": 2.5, "cost": {"initialValue": 7, "increaseValue": 3},
                                            "levelCapSettings": {"maxLevel": 3.5}}},
             "adSettings": {"interstitialLocationSettings": [{"location": 42, "cooldown": "1500"}]}})",
         [](const GameSettings& d) {
             // A number written with a fraction part and a number written as text both end up as
             // whole numbers: 3.0 becomes 3 and "5" becomes 5.
             EXPECT_EQ(d.ratingsSettings->ratingReviewThreshold, 3);
             EXPECT_EQ(d.ratingsSettings->showAfterXGames, 5);
             // Together with maxLevel below this pins how halves round: 2.5 gives 2 and 3.5 gives
             // 4, the even neighbour each time. Cutting off the fraction would give 3 for 3.5, and
             // rounding halves up would give 3 for 2.5.
             EXPECT_EQ(d.upgrades->speedSettings->order, 2);
             EXPECT_EQ(d.upgrades->speedSettings->cost->initialValue, 7);
             EXPECT_EQ(d.upgrades->speedSettings->cost->increaseValue, 3.0f);
             EXPECT_EQ(d.upgrades->speedSettings->levelCapSettings->maxLevel, 4);
             // The inner star opens the optional list and the outer one follows the shared pointer
             // at index 0.
             const auto& location = *(*d.adSettings->interstitialLocationSettings)[0];
             // Conversion works both ways: the number 42 becomes the text "42", and the text
             // "1500" becomes the number 1500.
             EXPECT_EQ(location.location, "42");
             EXPECT_EQ(location.cooldown, 1500);
         }},
        {"a bool takes only true or false", R"({"ratingsSettings": {"androidEnabled": 1, "iosNative": "false"}})",
         [](const GameSettings& d) {
             // Unlike numbers, bools do not convert. The two fields have opposite defaults, so
             // taking 1 as true or "false" as false would each change a result here.
             EXPECT_FALSE(d.ratingsSettings->androidEnabled);
             EXPECT_TRUE(d.ratingsSettings->iosNative);
         }},
        {"null keeps a section as the constructor left it", R"({"gdpr": null, "links": null})",
         [](const GameSettings& d) {
             // A null member does not clear anything: gdpr stays as constructed, and links, which
             // the constructor leaves absent, is not created.
             EXPECT_NE(d.gdpr, nullptr);
             EXPECT_EQ(d.links, nullptr);
         }},
        {"a section of another kind counts as an empty object", R"({"taserSettings": "off", "gdpr": 5})",
         [](const GameSettings& d) {
             // In contrast to null, a value of the wrong kind does create the section: "off" acts
             // like {} and gives a taser section with defaults. A failed ASSERT leaves only this
             // lambda, so the following rows still run.
             ASSERT_NE(d.taserSettings, nullptr);
             EXPECT_EQ(d.taserSettings->repeatTaserOffer, 0);
             EXPECT_EQ(d.gdpr->showGDPRReminderEveryX, 2);
         }},
    };
    for (const MemberCase& c : cases) {
        // Adds the row's description to failures raised inside its lambda, which would otherwise
        // show only the checked expression.
        SCOPED_TRACE(c.what);
        c.check(*ParseText(c.json));
    }
}

// To replace the held record, a document must carry this game's id and a strictly greater
// updatedOn. The id is checked even when nothing is held, so it is not merely compared with the
// held document's. If the held record is null or no settings document, the time does not matter:
// updatedOn 0 is enough.
TEST(SettingsDocument, OnlyALaterDocumentForThisGameReplacesTheCachedOne) {
    // Sets the two fields that vary between the rows directly, without a parse; everything else is
    // as constructed.
    auto document = [](std::optional<std::string> gameID, int64_t updatedOn) {
        auto doc = std::make_shared<GameSettings>();
        doc->gameID = std::move(gameID);
        doc->updatedOn = updatedOn;
        return doc;
    };
    const auto held = document("vantrel", 2000);
    // Another record class, passed through the base pointer, so IsNewer has to cope with a held
    // record that is not a GameSettings.
    const Links notADocument;
    struct NewerCase {
        const char* what;
        std::shared_ptr<GameSettings> incoming;
        // Not owned: it points at held or notADocument, which both outlive the loop. Null stands
        // for an empty cache slot.
        const SVServer::Requests::ServerObjectBase* heldRecord;
        bool newer;
    };
    const std::vector<NewerCase> cases = {
        {"later, this game", document("vantrel", 2001), held.get(), true},
        {"equal time", document("vantrel", 2000), held.get(), false},
        {"earlier", document("vantrel", 1999), held.get(), false},
        {"later, another game", document("other", 5000), held.get(), false},
        {"later, no game id", document(std::nullopt, 5000), held.get(), false},
        {"nothing held", document("vantrel", 0), nullptr, true},
        {"nothing held, another game", document("other", 5000), nullptr, false},
        {"the held record is no document", document("vantrel", 0), &notADocument, true},
    };
    for (const NewerCase& c : cases) EXPECT_EQ(c.incoming->IsNewer(c.heldRecord), c.newer) << c.what;
}

// The getters pick a section as a whole and do not merge key by key. Once the Android section
// exists, the generic one is ignored, even for keys that only the generic one carries.
TEST(SettingsDocument, AndroidSectionsComeFirst) {
    struct VariantCase {
        const char* json;
        int64_t coolDown;           // of the advertising section picked, -1 for none
        int32_t waterfallProviders;  // entries of the waterfall's reward list picked, -1 for none
        // Empty when neither section was sent, which keeps "no section" apart from a section with
        // enabled false.
        std::optional<bool> forceConnection;
    };
    const std::vector<VariantCase> cases = {
        {R"({})", -1, -1, std::nullopt},
        {R"({"adSettings": {"interstitialGlobalCoolDown": 30000},
             "adPlacementProviderWaterfall": {"reward": ["A", "B"]},
             "forceConnectionSettings": {"enabled": true}})",
         30000, 2, true},
        // The Android section wins even where it lacks the key: its default, not the generic value.
        {R"({"adSettings": {"interstitialGlobalCoolDown": 30000}, "adSettingsAndroid": {},
             "adPlacementProviderWaterfall": {"reward": ["A", "B"]}, "adPlacementProviderWaterfallAndroid": {"reward": ["C"]},
             "forceConnectionSettings": {"enabled": true}, "forceConnectionSettingsAndroid": {"enabled": false}})",
         0, 1, false},
        {R"({"adSettingsAndroid": {"interstitialGlobalCoolDown": 45000},
             "adPlacementProviderWaterfallAndroid": {}, "forceConnectionSettingsAndroid": {"enabled": true}})",
         45000, 0, true},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(c.json);
        const auto doc = ParseText(c.json);
        const auto ads = doc->GetAdSettings();
        EXPECT_EQ(ads ? ads->interstitialGlobalCoolDown : -1, c.coolDown);
        // This getter returns a plain number and cannot report a missing section, so a row's -1 is
        // expected as 0 here.
        EXPECT_EQ(doc->GetInterstitialGlobalCoolDown(), c.coolDown < 0 ? 0 : c.coolDown);
        const auto waterfall = GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(*doc);
        // Three outcomes: -1 without a section, 0 for a section without a reward list (the last
        // row), otherwise the list's size. Without the cast the branches would share an unsigned
        // type and -1 would turn into a huge number.
        EXPECT_EQ(waterfall ? (waterfall->reward ? static_cast<int32_t>(waterfall->reward->size()) : 0) : -1,
                  c.waterfallProviders);
        const auto force = GameSettingsExtensions::GetForceConnectionSettings(*doc);
        // The bool is wrapped explicitly because a plain bool and nullopt have no common type for
        // the conditional operator.
        EXPECT_EQ(force ? std::optional<bool>(force->enabled) : std::nullopt, c.forceConnection);
    }
}

// The iOS flags must have no influence: the second row sets only those and expects both switches
// off, and the last row sets them against Android flags that are false.
TEST(SettingsDocument, SubscriptionAndRatingSwitchesReadTheAndroidFlags) {
    struct SwitchCase {
        const char* json;
        bool subscription;
        bool rating;
    };
    const std::vector<SwitchCase> cases = {
        // No subscription section; the ratings section of a new document is off.
        {R"({})", false, false},
        {R"({"subscriptionSettings": {"subscriptionEnabledIOS": true}, "ratingsSettings": {"iosEnabled": true}})",
         false, false},
        {R"({"subscriptionSettings": {"subscriptionEnabledAndroid": true}, "ratingsSettings": {"androidEnabled": true}})",
         true, true},
        {R"({"subscriptionSettings": {"subscriptionEnabledAndroid": false, "subscriptionEnabledIOS": true},
             "ratingsSettings": {"androidEnabled": false, "iosEnabled": true}})",
         false, false},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.json);
        const auto doc = ParseText(c.json);
        // In the first row the section is absent and get() hands over null, which has to read as
        // off.
        EXPECT_EQ(MarketExtension::GetSubscriptionEnabled(doc->subscriptionSettings.get()), c.subscription);
        EXPECT_EQ(RatingExtension::GetRatingEnabled(doc->ratingsSettings.get()), c.rating);
    }
    // Null is also tried directly, because a constructed document has a ratings section, so the
    // rows above never pass null to GetRatingEnabled.
    EXPECT_FALSE(MarketExtension::GetSubscriptionEnabled(nullptr));
    EXPECT_FALSE(RatingExtension::GetRatingEnabled(nullptr));
}

TEST(SettingsDocument, FactoryMakesDocumentsOfTypeGame) {
    TestSupport::ResetRunState();  // an empty registry
    // Registration has to come before the lookups, since the registry was emptied just above.
    GameSettings::RegisterType();
    EXPECT_EQ(ServerObjectFactory::GetObjectType<GameSettings>(), "game");
    // The factory hands back a base pointer. The cast gives null both when nothing was made and
    // when the object is of another class.
    const auto made = std::dynamic_pointer_cast<GameSettings>(ServerObjectFactory::CreateInstance("game"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(PresentSections(*made), (std::vector<std::string>{"ratingsSettings", "gdpr"}));
    // Initialise supplies the type and the id that construction and the factory leave to it; the
    // full fixture carries the same "game" and "settings".
    made->Initialise(GameSettings::OBJECT_ID);
    EXPECT_EQ(made->objectType, "game");
    EXPECT_EQ(made->GetObjectID(), "settings");
    // Empties the registry again, so that the registration made here does not reach later tests.
    TestSupport::ResetRunState();
}

}  // namespace
