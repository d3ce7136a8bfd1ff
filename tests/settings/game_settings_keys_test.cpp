// Every key of every section of the settings document, against the full
// fixture document: each key fills its own field (and only that one), with its
// kind; a section present without the key keeps the field's default; and the
// table below covers every key the document's classes register.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "backend/model/server_object_mappings.h"
#include "settings/settings_sections.h"
#include "tests/settings/settings_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SettingsTest::JsonList;
using SettingsTest::JsonTable;
using SettingsTest::JsonValue;
using SVServer::Server::FieldKind;
using SVServer::Server::FieldType;
using SVServer::Server::MappingTable;
using SVServer::Server::ServerObjectMappings;

// Expected values, each of the exact kind its field must have.
JsonValue B(bool v) { return JsonValue(v); }
// The parameter type decides how the number is stored: 14 becomes an int32_t value here and would
// become an int64_t value through L. A row has to use the helper that matches its field's declared
// type.
JsonValue I(int32_t v) { return JsonValue(v); }
// Needed for fields such as created_on, whose fixture value 1700000000000 is far beyond the
// int32_t maximum of 2147483647.
JsonValue L(int64_t v) { return JsonValue(v); }
// The fractions used in the table are multiples of 1/8, such as 4.125 or 12.625, which a float
// holds exactly. That is what allows the tests to compare with plain equality. A new row with a
// value like 0.1 could differ after the trip through a wider number type.
JsonValue F(float v) { return JsonValue(v); }
// Makes a text value that is compared with the one ToJson builds from a std::string field.
JsonValue T(const char* v) { return JsonValue(v); }
// The valueless JsonValue stands for an absent text or array. ToJson returns the same for an empty
// optional, so the two sides compare equal.
JsonValue None() { return JsonValue(); }
// Builds an array of texts in the order given; the order counts when it is compared with the
// field.
JsonValue Texts(std::initializer_list<const char*> items) {
    JsonList list;
    for (const char* item : items) list.emplace_back(item);
    return JsonValue(std::move(list));
}
// The items are int32_t, the same type ToJson receives for the elements of an integer list, so the
// arrays agree element by element. The rows put a -1 in the middle to show that negative entries
// survive.
JsonValue Ints(std::initializer_list<int32_t> items) {
    JsonList list;
    for (int32_t item : items) list.emplace_back(item);
    return JsonValue(std::move(list));
}
// Taken from the class's own list, so this expectation follows a change of the default. The
// document test spells the codes out and is the one that notices such a change.
JsonValue EuDefault() {
    JsonList list;
    for (const std::string& code : GDPR::DefaultEuCountries()) list.emplace_back(code);
    return JsonValue(std::move(list));
}

// A field as a JSON value of its kind; none for an absent text or array.
JsonValue ToJson(bool v) { return JsonValue(v); }
// The overload is chosen by the field's declared type, not by its value. A field that changes from
// int32_t to int64_t therefore produces a different kind of JsonValue without any change to its
// row.
JsonValue ToJson(int32_t v) { return JsonValue(v); }
JsonValue ToJson(int64_t v) { return JsonValue(v); }
JsonValue ToJson(float v) { return JsonValue(v); }
JsonValue ToJson(const std::string& v) { return JsonValue(v); }
// Absent and empty text stay apart: an empty optional gives the valueless JsonValue, while an
// optional holding "" gives a text value.
JsonValue ToJson(const std::optional<std::string>& v) { return v ? JsonValue(*v) : JsonValue(); }
// Converts each element through the overloads above. They have to be declared before this
// template: for int32_t and std::string items the compiler finds only the ToJson functions visible
// at this point, because argument-dependent lookup does not search this namespace for those types.
template <class X>
JsonValue ToJson(const std::optional<std::vector<X>>& v) {
    // An absent list must not turn into an empty array, because the table expects None() for lists
    // that were never sent.
    if (!v) return JsonValue();
    JsonList list;
    for (const X& item : *v) list.push_back(ToJson(item));
    return JsonValue(std::move(list));
}

// Sections on the way to a field; an absent one fails the case, not the run.
template <class S>
const S& Need(const std::shared_ptr<S>& section, const char* path) {
    // Throwing gets out of a whole chain of accessors at once. Read catches it and turns the
    // message into the failure text, so the path given here is what a maintainer sees when a
    // section is missing.
    if (!section) throw std::runtime_error(std::string("absent section ") + path);
    return *section;
}
// Does for an array element what Need does for a section. The three conditions depend on their
// order: the size may be read only when the list exists, and the element only when the index is
// within the size. A null element counts as absent as well.
template <class S>
const S& Element(const std::optional<std::vector<std::shared_ptr<S>>>& list, size_t index, const char* path) {
    if (!list || index >= list->size() || !(*list)[index]) throw std::runtime_error(std::string("absent element ") + path);
    // The inner star opens the optional and the outer one follows the element's shared pointer.
    // The reference stays valid only as long as the document does.
    return *(*list)[index];
}
// Returns the document itself, so that fields of the root can go through Key with the same kind of
// accessor as fields of nested sections.
const GameSettings& Root(const GameSettings& d) { return d; }
// Like the accessors after it, this takes the whole document and returns one section, which gives
// them all the signature Key expects. A nested accessor calls its parent's, so the exception names
// the outermost section that is missing.
const WebImageSettings& WebImage(const GameSettings& d) { return Need(Root(d).webImageSettings, "webImageSettings"); }
// The index is fixed in the accessor because Key takes a plain function and has no place for an
// extra argument. Two elements are read, with times 102000 and 103000, so elements stored in the
// wrong order would show.
const PushNotificationInfo& PushInfo0(const GameSettings& d) { return Element(Root(d).pushNotificationInfos, 0, "pushNotificationInfos[0]"); }
const PushNotificationInfo& PushInfo1(const GameSettings& d) { return Element(Root(d).pushNotificationInfos, 1, "pushNotificationInfos[1]"); }
const PushNotificationSettings& PushSettings(const GameSettings& d) { return Need(Root(d).pushNotificationSettings, "pushNotificationSettings"); }
// Named LinksOf because a function called Links in this namespace would hide the section class of
// that name. Many of the fixture's texts end in the accessor's name, such as
// "publishingLink-LinksOf", so a wrong value in a failure tells where it came from.
const Links& LinksOf(const GameSettings& d) { return Need(Root(d).links, "links"); }
const ForceConnectionSettings& ForceConnection(const GameSettings& d) { return Need(Root(d).forceConnectionSettings, "forceConnectionSettings"); }
// The same class as the generic section but a different field of the root. The fixture gives
// showAfterXGames the value 16 there and 17 here, so swapping the two sections would be caught.
const ForceConnectionSettings& ForceConnectionAndroid(const GameSettings& d) { return Need(Root(d).forceConnectionSettingsAndroid, "forceConnectionSettingsAndroid"); }
// The path given to Need is the document's key, which here differs from the field name
// crossPromotionSettings. A failure thus points at the place in the JSON.
const CrossPromotionSettings& CrossPromotion(const GameSettings& d) { return Need(Root(d).crossPromotionSettings, "crossPromotionGlobalSettings"); }
const RatingsSettings& Ratings(const GameSettings& d) { return Need(Root(d).ratingsSettings, "ratingsSettings"); }
const MutationHistorySettings& MutationHistory(const GameSettings& d) { return Need(Root(d).mutationHistorySettings, "mutationHistorySettings"); }
const SubscriptionSettings& Subscription(const GameSettings& d) { return Need(Root(d).subscriptionSettings, "subscriptionSettings"); }
// Another section whose field and key are spelled differently: the field is
// analitycsSamplingSettings and the key "analyticsSampling".
const AnalyticsSamplingSettings& Sampling(const GameSettings& d) { return Need(Root(d).analitycsSamplingSettings, "analyticsSampling"); }
// Goes through Sampling first, so a missing section is reported as such and not as a missing list
// element.
const AnalyticsSamplingSettings::List& SamplingList0(const GameSettings& d) { return Element(Sampling(d).samplingLists, 0, "analyticsSampling.samplingLists[0]"); }
const AnalyticsSamplingSettings::List& SamplingList1(const GameSettings& d) { return Element(Sampling(d).samplingLists, 1, "analyticsSampling.samplingLists[1]"); }
const FirehoseSettings& Firehose(const GameSettings& d) { return Need(Root(d).firehoseSettings, "firehoseSettings"); }
const GDPR& Consent(const GameSettings& d) { return Need(Root(d).gdpr, "gdpr"); }
const AdSettings& Ads(const GameSettings& d) { return Need(Root(d).adSettings, "adSettings"); }
// An element of an array inside a section: Ads throws if the section is absent, and Element throws
// if the list is absent, too short or holds null there.
const InterstitialLocation& Location0(const GameSettings& d) { return Element(Ads(d).interstitialLocationSettings, 0, "adSettings.interstitialLocationSettings[0]"); }
const InterstitialLocation& Location1(const GameSettings& d) { return Element(Ads(d).interstitialLocationSettings, 1, "adSettings.interstitialLocationSettings[1]"); }
const RewardAdBlockerSettings& Blocker(const GameSettings& d) { return Need(Ads(d).rewardAdBlockerSettings, "adSettings.rewardAdBlockerSettings"); }
// Shares its class with Ads. The cooldowns 107000 and 117000 tell the two apart, and so do the
// blocker durations 114000 and 118000.
const AdSettings& AdsAndroid(const GameSettings& d) { return Need(Root(d).adSettingsAndroid, "adSettingsAndroid"); }
const RewardAdBlockerSettings& BlockerAndroid(const GameSettings& d) { return Need(AdsAndroid(d).rewardAdBlockerSettings, "adSettingsAndroid.rewardAdBlockerSettings"); }
const AdPlacementProviderWaterfall& Waterfall(const GameSettings& d) { return Need(Root(d).adPlacementProviderWaterfall, "adPlacementProviderWaterfall"); }
// Only the reward list is read through this accessor; the class's other keys are covered by the
// rows for the generic waterfall.
const AdPlacementProviderWaterfall& WaterfallAndroid(const GameSettings& d) { return Need(Root(d).adPlacementProviderWaterfallAndroid, "adPlacementProviderWaterfallAndroid"); }
const MarketSettings& Market(const GameSettings& d) { return Need(Root(d).marketSettings, "marketSettings"); }
const PellorSettings& Pellor(const GameSettings& d) { return Need(Root(d).pellorSettings, "pellorSettings"); }
const GameSettings::GameplaySettings& Gameplay(const GameSettings& d) { return Need(Root(d).gameplaySettings, "gameplaySettings"); }
// Reaches the prize box in two steps, the gameplay section and then its nested section, and either
// of them may be the one that is reported absent.
const GameSettings::PrizeBoxSettings& PrizeBox(const GameSettings& d) { return Need(Gameplay(d).prizeBoxSettings, "gameplaySettings.prizeBoxSettings"); }
const GameSettings::CosmeticSettings& Cosmetics(const GameSettings& d) { return Need(Gameplay(d).cosmeticSettings, "gameplaySettings.cosmeticSettings"); }
const GameSettings::ProgressRewardSettings& ProgressReward(const GameSettings& d) { return Need(Gameplay(d).progressRewardSettings, "gameplaySettings.progressRewardSettings"); }
const GameSettings::Upgrades& UpgradesOf(const GameSettings& d) { return Need(Root(d).upgrades, "upgrades"); }
const GameSettings::UpgradeSettings& Speed(const GameSettings& d) { return Need(UpgradesOf(d).speedSettings, "upgrades.speedSettings"); }
// The deepest chain in the table: upgrades, the speed upgrade, then its cost. In the skeleton test
// each of these objects has to exist for the cost defaults to be read at all.
const GameSettings::UpgradeSettings::Cost& SpeedCost(const GameSettings& d) { return Need(Speed(d).cost, "upgrades.speedSettings.cost"); }
// Cost and Value both have an initialValue, but of different types: an int64_t in Cost and a float
// here. Their rows therefore use L and F.
const GameSettings::UpgradeSettings::Value& SpeedValue(const GameSettings& d) { return Need(Speed(d).value, "upgrades.speedSettings.value"); }
const GameSettings::UpgradeSettings::LevelCapSettings& SpeedCap(const GameSettings& d) { return Need(Speed(d).levelCapSettings, "upgrades.speedSettings.levelCapSettings"); }
// The same class as the speed upgrade. Coverage counts pairs of class and key, so the speed rows
// already account for each key of the class, and the rows here only have to show that this section
// fills its own object.
const GameSettings::UpgradeSettings& Offline(const GameSettings& d) { return Need(UpgradesOf(d).offlineUpgradeSettings, "upgrades.offlineUpgradeSettings"); }
const GameSettings::UpgradeSettings::Cost& OfflineCost(const GameSettings& d) { return Need(Offline(d).cost, "upgrades.offlineUpgradeSettings.cost"); }
const GameSettings::UpgradeSettings::Value& OfflineValue(const GameSettings& d) { return Need(Offline(d).value, "upgrades.offlineUpgradeSettings.value"); }
const GameSettings::UpgradeSettings::LevelCapSettings& OfflineCap(const GameSettings& d) { return Need(Offline(d).levelCapSettings, "upgrades.offlineUpgradeSettings.levelCapSettings"); }
// As with the offline upgrade, a few rows are enough. Their values, such as order 51 against 45
// for speed, show that the upgrades do not share an object.
const GameSettings::UpgradeSettings& Stealth(const GameSettings& d) { return Need(UpgradesOf(d).stealthSettings, "upgrades.stealthSettings"); }
const GameSettings::UpgradeSettings::Cost& StealthCost(const GameSettings& d) { return Need(Stealth(d).cost, "upgrades.stealthSettings.cost"); }
const GameSettings::UpgradeSettings::Value& StealthValue(const GameSettings& d) { return Need(Stealth(d).value, "upgrades.stealthSettings.value"); }
const GameSettings::UpgradeSettings::LevelCapSettings& StealthCap(const GameSettings& d) { return Need(Stealth(d).levelCapSettings, "upgrades.stealthSettings.levelCapSettings"); }
const GameSettings::VideoRewardButtonSettings& OfflineButton(const GameSettings& d) { return Need(Root(d).offlineEarningsVideoRewardButton, "offlineEarningsVideoRewardButton"); }
// Shares its class with OfflineButton; collectButtonDelayTime is 129000 there and 131000 here.
const GameSettings::VideoRewardButtonSettings& LevelCompleteButton(const GameSettings& d) { return Need(Root(d).levelCompleteVideoRewardButton, "levelCompleteVideoRewardButton"); }
const GameSettings::PlayerSettings& Player(const GameSettings& d) { return Need(Root(d).playerSettings, "playerSettings"); }
const GameSettings::DynamicDifficultySettings& Difficulty(const GameSettings& d) { return Need(Root(d).dynamicDifficultySettings, "dynamicDifficultySettings"); }
const GameSettings::TaserSettings& Taser(const GameSettings& d) { return Need(Root(d).taserSettings, "taserSettings"); }
const GameSettings::EarningSettings& Earnings(const GameSettings& d) { return Need(Root(d).earningSettings, "earningSettings"); }
const GameSettings::ProjectPushNotificationSettings& ProjectPush(const GameSettings& d) { return Need(Root(d).projectPushNotificationSettings, "projectPushNotificationSettings"); }
// Reuses the class of the root's pushNotificationInfos elements, this time as a single nested
// object. The walk over the mapping tables therefore meets that class by two routes.
const PushNotificationInfo& OfflineReminder(const GameSettings& d) { return Need(ProjectPush(d).maxOfflineEarnings, "projectPushNotificationSettings.maxOfflineEarnings"); }

// One key of the settings document with both of its expected results. The full fixture is checked
// against `fixture`, the document without its keys against `absent`, and the test that sends one
// key at a time uses both.
struct KeyCase {
    // Dots separate keys and [n] picks an array element, as in
    // "analyticsSampling.samplingLists[1].events". The same text is used to find and set the value
    // in the JSON and to walk the mapping tables, so it has to spell the document's keys and not
    // the field names.
    std::string path;                                 // where the key sits in the fixture
    // Throws when a section on the way is absent, so the tests call it through Read and not
    // directly.
    std::function<JsonValue(const GameSettings&)> read;  // the field the key must fill
    JsonValue fixture;                                // the field after parsing the fixture
    JsonValue absent;                                 // the field when its section lacks the key
};

// Builds a row from an accessor and a member pointer. Owner is deduced apart from Section because
// a pointer to an inherited member carries the base class in its type; a single parameter would
// make the two deductions clash for such fields.
template <class Section, class Owner, class M>
KeyCase Key(std::string path, const Section& (*section)(const GameSettings&), M Owner::*field, JsonValue fixture,
            JsonValue absent) {
    // Holds both for a field declared in the section's own class and for one from its base. It
    // stops a row that pairs an accessor with a field of an unrelated class and says so in plain
    // words.
    static_assert(std::is_base_of_v<Owner, Section>, "the field belongs to the section");
    // The lambda copies the accessor and the member pointer, so it stays usable after this
    // function returns. Which ToJson it calls is settled at compile time by M.
    return {std::move(path), [section, field](const GameSettings& d) { return ToJson(section(d).*field); },
            std::move(fixture), std::move(absent)};
}

// The numbers in the fixture column differ from row to row: int32_t values run from 11 to 70 and
// most int64_t values from 101000 to 132000. A key that lands in another field therefore shows a
// foreign number. Bools cannot differ that way, so each is given the opposite of its default, for
// example false for regularBannersEnabled, which defaults to true.
const std::vector<KeyCase>& Cases() {
    // Built once, on the first call, and handed out by reference. EachKeyFillsOnlyItsOwnField
    // compares the addresses of rows from two calls, which works only because both calls return
    // this same vector.
    static const std::vector<KeyCase> cases = {
        Key("object_id", Root, &GameSettings::objectID, T("settings"), None()),
        Key("object_type", Root, &GameSettings::objectType, T("game"), None()),
        Key("deleted_on", Root, &GameSettings::deletedOn, L(0), L(0)),
        Key("created_on", Root, &GameSettings::createdOn, L(1700000000000), L(0)),
        Key("updated_on", Root, &GameSettings::updatedOn, L(1700000500000), L(0)),
        Key("gameID", Root, &GameSettings::gameID, T("vantrel"), None()),
        Key("abGroup", Root, &GameSettings::abGroup, T("group_b"), T("default")),
        Key("webImageSettings.imageCacheTimeout", WebImage, &WebImageSettings::imageCacheTimeout, L(101000), L(0)),
        Key("pushNotificationInfos[0].timeInMilliSeconds", PushInfo0, &PushNotificationInfo::timeInMilliSeconds, L(102000), L(0)),
        Key("pushNotificationInfos[0].title", PushInfo0, &PushNotificationInfo::title, T("title-PushInfo0"), None()),
        Key("pushNotificationInfos[0].message", PushInfo0, &PushNotificationInfo::message, T("message-PushInfo0"), None()),
        Key("pushNotificationInfos[1].timeInMilliSeconds", PushInfo1, &PushNotificationInfo::timeInMilliSeconds, L(103000), L(0)),
        Key("pushNotificationSettings.registerForNotifications", PushSettings, &PushNotificationSettings::registerForNotifications, B(true), B(false)),
        Key("pushNotificationSettings.bootsRequired", PushSettings, &PushNotificationSettings::bootsRequired, I(11), I(0)),
        Key("pushNotificationSettings.sessionsRequired", PushSettings, &PushNotificationSettings::sessionsRequired, I(12), I(0)),
        Key("pushNotificationSettings.playsRequired", PushSettings, &PushNotificationSettings::playsRequired, I(13), I(0)),
        Key("links.appstoreIOSURL", LinksOf, &Links::appstoreIOSURL, T("appstoreIOSURL-LinksOf"), None()),
        Key("links.appstoreAndroidURL", LinksOf, &Links::appstoreAndroidURL, T("appstoreAndroidURL-LinksOf"), None()),
        Key("links.publishingLink", LinksOf, &Links::publishingLink, T("publishingLink-LinksOf"), None()),
        Key("forceConnectionSettings.showAfterXBoots", ForceConnection, &ForceConnectionSettings::showAfterXBoots, I(14), I(0)),
        Key("forceConnectionSettings.showAfterXSessions", ForceConnection, &ForceConnectionSettings::showAfterXSessions, I(15), I(0)),
        Key("forceConnectionSettings.showAfterXGames", ForceConnection, &ForceConnectionSettings::showAfterXGames, I(16), I(0)),
        Key("forceConnectionSettings.enabled", ForceConnection, &ForceConnectionSettings::enabled, B(true), B(false)),
        Key("forceConnectionSettingsAndroid.showAfterXGames", ForceConnectionAndroid, &ForceConnectionSettings::showAfterXGames, I(17), I(0)),
        Key("forceConnectionSettingsAndroid.enabled", ForceConnectionAndroid, &ForceConnectionSettings::enabled, B(true), B(false)),
        Key("crossPromotionGlobalSettings.maxAdDownloadTime", CrossPromotion, &CrossPromotionSettings::maxAdDownloadTime, L(104000), L(0)),
        Key("crossPromotionGlobalSettings.imageBackupDisplayTime", CrossPromotion, &CrossPromotionSettings::ambientImageBackupDisplayTime, L(105000), L(0)),
        Key("crossPromotionGlobalSettings.noAdsGivesBootAds", CrossPromotion, &CrossPromotionSettings::noAdsGivesBootAds, B(true), B(false)),
        Key("crossPromotionGlobalSettings.videoCacheExpireTime", CrossPromotion, &CrossPromotionSettings::videoCacheExpireTime, L(106000), L(0)),
        Key("ratingsSettings.iosNative", Ratings, &RatingsSettings::iosNative, B(false), B(true)),
        Key("ratingsSettings.iosEnabled", Ratings, &RatingsSettings::iosEnabled, B(true), B(false)),
        Key("ratingsSettings.androidEnabled", Ratings, &RatingsSettings::androidEnabled, B(true), B(false)),
        Key("ratingsSettings.ratingReviewThreshold", Ratings, &RatingsSettings::ratingReviewThreshold, I(18), I(4)),
        Key("ratingsSettings.showAfterXGames", Ratings, &RatingsSettings::showAfterXGames, I(19), I(2)),
        Key("mutationHistorySettings.defaultTimeOut", MutationHistory, &MutationHistorySettings::defaultTimeOut, I(20), I(10)),
        Key("mutationHistorySettings.defaultPositiveMutationsCount", MutationHistory, &MutationHistorySettings::defaultPositiveMutationsCount, I(21), I(10)),
        Key("subscriptionSettings.subscriptionProductClientIDWeekly", Subscription, &SubscriptionSettings::subscriptionProductClientIDWeekly, T("subscriptionProductClientIDWeekly-Subscription"), None()),
        Key("subscriptionSettings.subscriptionProductClientIDMonthly", Subscription, &SubscriptionSettings::subscriptionProductClientIDMonthly, T("subscriptionProductClientIDMonthly-Subscription"), None()),
        Key("subscriptionSettings.subscriptionEnabledIOS", Subscription, &SubscriptionSettings::subscriptionEnabledIOS, B(true), B(false)),
        Key("subscriptionSettings.subscriptionEnabledAndroid", Subscription, &SubscriptionSettings::subscriptionEnabledAndroid, B(true), B(false)),
        Key("subscriptionSettings.firstShowAfterXBoots", Subscription, &SubscriptionSettings::firstShowAfterXBoots, I(22), I(0)),
        Key("subscriptionSettings.firstShowAfterXGames", Subscription, &SubscriptionSettings::firstShowAfterXGames, I(23), I(0)),
        Key("subscriptionSettings.loopShowAfterXBoots", Subscription, &SubscriptionSettings::loopShowAfterXBoots, I(24), I(0)),
        Key("subscriptionSettings.loopShowAfterXGames", Subscription, &SubscriptionSettings::loopShowAfterXGames, I(25), I(0)),
        Key("subscriptionSettings.privacyAndTermsLink", Subscription, &SubscriptionSettings::privacyAndTermsLink, T("privacyAndTermsLink-Subscription"), None()),
        Key("subscriptionSettings.trialPeriodLength", Subscription, &SubscriptionSettings::trialPeriodLength, I(26), I(0)),
        Key("subscriptionSettings.subscriptionInventoryItemClientID", Subscription, &SubscriptionSettings::subscriptionInventoryItemClientID, T("subscriptionInventoryItemClientID-Subscription"), None()),
        Key("analyticsSampling.pellorMandatoryEvents", Sampling, &AnalyticsSamplingSettings::pellorMandatoryEvents, Texts({"pellorMandatoryEvents-Sampling-a", "pellorMandatoryEvents-Sampling-b"}), None()),
        Key("analyticsSampling.samplingLists[0].isWhiteList", SamplingList0, &AnalyticsSamplingSettings::List::isWhiteList, B(true), B(false)),
        Key("analyticsSampling.samplingLists[0].providers", SamplingList0, &AnalyticsSamplingSettings::List::providers, Texts({"providers-SamplingList0-a", "providers-SamplingList0-b"}), None()),
        Key("analyticsSampling.samplingLists[0].events", SamplingList0, &AnalyticsSamplingSettings::List::events, Texts({"events-SamplingList0-a", "events-SamplingList0-b"}), None()),
        Key("analyticsSampling.samplingLists[1].events", SamplingList1, &AnalyticsSamplingSettings::List::events, Texts({"events-SamplingList1-a", "events-SamplingList1-b"}), None()),
        Key("firehoseSettings.enabled", Firehose, &FirehoseSettings::enabled, B(true), B(false)),
        Key("firehoseSettings.countToSend", Firehose, &FirehoseSettings::countToSend, I(27), I(0)),
        Key("firehoseSettings.streamName", Firehose, &FirehoseSettings::streamName, T("streamName-Firehose"), None()),
        Key("firehoseSettings.cognitoIdentityPoolID", Firehose, &FirehoseSettings::cognitoIdentityPoolID, T("cognitoIdentityPoolID-Firehose"), None()),
        Key("firehoseSettings.cognitoRegion", Firehose, &FirehoseSettings::cognitoRegion, T("cognitoRegion-Firehose"), None()),
        Key("firehoseSettings.apiEndPoint", Firehose, &FirehoseSettings::apiEndPoint, T("apiEndPoint-Firehose"), None()),
        Key("gdpr.enabled", Consent, &GDPR::enabled, B(true), B(false)),
        Key("gdpr.allowNoConsent", Consent, &GDPR::allowNoConsent, B(true), B(false)),
        Key("gdpr.euCountries", Consent, &GDPR::euCountries, Texts({"US", "NO"}), EuDefault()),
        Key("gdpr.useAltText", Consent, &GDPR::useAltText, B(true), B(false)),
        Key("gdpr.nativeRating", Consent, &GDPR::nativeRating, B(true), B(false)),
        Key("gdpr.useOneTapGDPRPopUp", Consent, &GDPR::useOneTapGDPRPopUp, B(true), B(false)),
        Key("gdpr.showGDPRReminderEveryX", Consent, &GDPR::showGDPRReminderEveryX, I(28), I(2)),
        Key("gdpr.isReminderLocationTopOfScreen", Consent, &GDPR::isReminderLocationTopOfScreen, B(true), B(false)),
        Key("gdpr.isReminderLocationMiddleOfScreen", Consent, &GDPR::isReminderLocationMiddleOfScreen, B(true), B(false)),
        Key("gdpr.isGDPRReminderAutoClose", Consent, &GDPR::isGDPRReminderAutoClose, B(true), B(false)),
        Key("gdpr.gdprAutoCloseTimer", Consent, &GDPR::gdprAutoCloseTimer, F(0.5f), F(0.0f)),
        Key("gdpr.interstitialGlobalCoolDownNoConsentMultiplier", Consent, &GDPR::interstitialGlobalCoolDownNoConsentMultiplier, F(1.25f), F(1.0f)),
        Key("gdpr.privacyPolicyLink", Consent, &GDPR::privacyPolicyLink, T("privacyPolicyLink-Consent"), None()),
        Key("adSettings.interstitialGlobalCoolDown", Ads, &AdSettings::interstitialGlobalCoolDown, L(107000), L(0)),
        Key("adSettings.rewardAdInterstitialCooldown", Ads, &AdSettings::rewardAdInterstitialCooldown, L(108000), L(0)),
        Key("adSettings.firstTimeInterstitialStartDelay", Ads, &AdSettings::firstTimeInterstitialStartDelay, L(109000), L(0)),
        Key("adSettings.interstitialStartDelay", Ads, &AdSettings::interstitialStartDelay, L(110000), L(0)),
        Key("adSettings.bannerCountUpTime", Ads, &AdSettings::bannerCountUpTime, L(111000), L(0)),
        Key("adSettings.regularBannersEnabled", Ads, &AdSettings::regularBannersEnabled, B(false), B(true)),
        Key("adSettings.rectangularBannersEnabled", Ads, &AdSettings::rectangularBannersEnabled, B(true), B(false)),
        Key("adSettings.interstitialLocationSettings[0].location", Location0, &InterstitialLocation::location, T("location-Location0"), None()),
        Key("adSettings.interstitialLocationSettings[0].canShow", Location0, &InterstitialLocation::canShow, B(true), B(false)),
        Key("adSettings.interstitialLocationSettings[0].cooldown", Location0, &InterstitialLocation::cooldown, L(112000), L(0)),
        Key("adSettings.interstitialLocationSettings[1].location", Location1, &InterstitialLocation::location, T("location-Location1"), None()),
        Key("adSettings.interstitialLocationSettings[1].cooldown", Location1, &InterstitialLocation::cooldown, L(113000), L(0)),
        Key("adSettings.rewardAdBlockerSettings.enabled", Blocker, &RewardAdBlockerSettings::enabled, B(true), B(false)),
        Key("adSettings.rewardAdBlockerSettings.duration", Blocker, &RewardAdBlockerSettings::duration, L(114000), L(0)),
        Key("adSettings.rewardAdBlockerSettings.overtimeToKill", Blocker, &RewardAdBlockerSettings::overtimeToKill, L(115000), L(0)),
        Key("adSettings.rewardAdBlockerSettings.retryInterval", Blocker, &RewardAdBlockerSettings::retryInterval, L(116000), L(0)),
        Key("adSettingsAndroid.interstitialGlobalCoolDown", AdsAndroid, &AdSettings::interstitialGlobalCoolDown, L(117000), L(0)),
        Key("adSettingsAndroid.regularBannersEnabled", AdsAndroid, &AdSettings::regularBannersEnabled, B(false), B(true)),
        Key("adSettingsAndroid.rewardAdBlockerSettings.duration", BlockerAndroid, &RewardAdBlockerSettings::duration, L(118000), L(0)),
        Key("adPlacementProviderWaterfall.interstitial", Waterfall, &AdPlacementProviderWaterfall::interstitial, Texts({"interstitial-Waterfall-a", "interstitial-Waterfall-b"}), None()),
        Key("adPlacementProviderWaterfall.playable", Waterfall, &AdPlacementProviderWaterfall::playable, Texts({"playable-Waterfall-a", "playable-Waterfall-b"}), None()),
        Key("adPlacementProviderWaterfall.reward", Waterfall, &AdPlacementProviderWaterfall::reward, Texts({"reward-Waterfall-a", "reward-Waterfall-b"}), None()),
        Key("adPlacementProviderWaterfall.banner", Waterfall, &AdPlacementProviderWaterfall::banner, Texts({"banner-Waterfall-a", "banner-Waterfall-b"}), None()),
        Key("adPlacementProviderWaterfallAndroid.reward", WaterfallAndroid, &AdPlacementProviderWaterfall::reward, Texts({"reward-WaterfallAndroid-a", "reward-WaterfallAndroid-b"}), None()),
        Key("marketSettings.noAdsClientID", Market, &MarketSettings::noAdsClientID, T("noAdsClientID-Market"), None()),
        Key("pellorSettings.productCodeForLocaleIOS", Pellor, &PellorSettings::productCodeForLocaleIOS, T("productCodeForLocaleIOS-Pellor"), None()),
        Key("gameplaySettings.repeatLastXLevels", Gameplay, &GameSettings::GameplaySettings::repeatLastXLevels, I(29), I(1)),
        Key("gameplaySettings.hideControlFTUEAfterXDistance", Gameplay, &GameSettings::GameplaySettings::hideControlFTUEAfterXDistance, I(30), I(20)),
        Key("gameplaySettings.laserDontFailUntilStageX", Gameplay, &GameSettings::GameplaySettings::laserDontFailUntilStageX, I(31), I(1)),
        Key("gameplaySettings.onScreenJoystick", Gameplay, &GameSettings::GameplaySettings::onScreenJoystick, B(true), B(false)),
        Key("gameplaySettings.offerBribeRV", Gameplay, &GameSettings::GameplaySettings::offerBribeRV, B(true), B(false)),
        Key("gameplaySettings.timeForBribeAvailable", Gameplay, &GameSettings::GameplaySettings::timeForBribeAvailable, L(119000), L(0)),
        Key("gameplaySettings.oneBribePerStage", Gameplay, &GameSettings::GameplaySettings::oneBribePerStage, B(true), B(false)),
        Key("gameplaySettings.showNoAds", Gameplay, &GameSettings::GameplaySettings::showNoAds, B(true), B(false)),
        Key("gameplaySettings.prizeBoxSettings.giveKeyEveryX", PrizeBox, &GameSettings::PrizeBoxSettings::giveKeyEveryX, I(32), I(0)),
        Key("gameplaySettings.prizeBoxSettings.prizeOrder", PrizeBox, &GameSettings::PrizeBoxSettings::prizeOrder, Ints({33, -1, 34}), None()),
        Key("gameplaySettings.prizeBoxSettings.repeatLastXPrizeOrder", PrizeBox, &GameSettings::PrizeBoxSettings::repeatLastXPrizeOrder, I(35), I(0)),
        Key("gameplaySettings.prizeBoxSettings.cosmeticUnlockOrder", PrizeBox, &GameSettings::PrizeBoxSettings::cosmeticUnlockOrder, Ints({36, -1, 37}), None()),
        Key("gameplaySettings.prizeBoxSettings.adLocation", PrizeBox, &GameSettings::PrizeBoxSettings::adLocation, T("adLocation-PrizeBox"), None()),
        Key("gameplaySettings.prizeBoxSettings.timeBeforeNoThanksAppears", PrizeBox, &GameSettings::PrizeBoxSettings::timeBeforeNoThanksAppears, L(120000), L(0)),
        Key("gameplaySettings.prizeBoxSettings.forceCosmeticAfterX", PrizeBox, &GameSettings::PrizeBoxSettings::forceCosmeticAfterX, I(38), I(0)),
        Key("gameplaySettings.prizeBoxSettings.enabled", PrizeBox, &GameSettings::PrizeBoxSettings::enabled, B(true), B(false)),
        Key("gameplaySettings.prizeBoxSettings.repeatLastCosmeticUnlockOrder", PrizeBox, &GameSettings::PrizeBoxSettings::repeatLastCosmeticUnlockOrder, I(39), I(0)),
        Key("gameplaySettings.prizeBoxSettings.prizeOrderScalar", PrizeBox, &GameSettings::PrizeBoxSettings::prizeOrderScalar, F(2.75f), F(1.0f)),
        Key("gameplaySettings.cosmeticSettings.cosmeticUnlockOrder", Cosmetics, &GameSettings::CosmeticSettings::cosmeticUnlockOrder, Texts({"cosmeticUnlockOrder-Cosmetics-a", "cosmeticUnlockOrder-Cosmetics-b"}), None()),
        Key("gameplaySettings.cosmeticSettings.unlockEveryLevel", Cosmetics, &GameSettings::CosmeticSettings::unlockEveryLevel, I(40), I(3)),
        Key("gameplaySettings.cosmeticSettings.timeBeforeMissOutShown", Cosmetics, &GameSettings::CosmeticSettings::timeBeforeMissOutShown, I(41), I(1000)),
        Key("gameplaySettings.progressRewardSettings.progressTowardsRewardDefault", ProgressReward, &GameSettings::ProgressRewardSettings::progressTowardsRewardDefault, I(42), I(0)),
        Key("gameplaySettings.progressRewardSettings.progressTowardsRewardOverride", ProgressReward, &GameSettings::ProgressRewardSettings::progressTowardsRewardOverride, Ints({43, -1, 44}), None()),
        Key("gameplaySettings.progressRewardSettings.fillLerpTime", ProgressReward, &GameSettings::ProgressRewardSettings::fillLerpTime, L(121000), L(0)),
        Key("gameplaySettings.progressRewardSettings.isEnabled", ProgressReward, &GameSettings::ProgressRewardSettings::isEnabled, B(true), B(false)),
        Key("gameplaySettings.progressRewardSettings.useRewardAd", ProgressReward, &GameSettings::ProgressRewardSettings::useRewardAd, B(true), B(false)),
        Key("gameplaySettings.progressRewardSettings.adLocation", ProgressReward, &GameSettings::ProgressRewardSettings::adLocation, T("adLocation-ProgressReward"), None()),
        Key("gameplaySettings.progressRewardSettings.timeBeforeNoThanksShown", ProgressReward, &GameSettings::ProgressRewardSettings::timeBeforeNoThanksShown, L(122000), L(0)),
        Key("upgrades.speedSettings.costFormat", Speed, &GameSettings::UpgradeSettings::costFormat, T("costFormat-Speed"), None()),
        Key("upgrades.speedSettings.benefitFormat", Speed, &GameSettings::UpgradeSettings::benefitFormat, T("benefitFormat-Speed"), None()),
        Key("upgrades.speedSettings.upgradeName", Speed, &GameSettings::UpgradeSettings::upgradeName, T("upgradeName-Speed"), None()),
        Key("upgrades.speedSettings.minTimeAway", Speed, &GameSettings::UpgradeSettings::minTimeAway, L(123000), L(0)),
        Key("upgrades.speedSettings.maxTimeAway", Speed, &GameSettings::UpgradeSettings::maxTimeAway, L(124000), L(0)),
        Key("upgrades.speedSettings.freeUpgradeAfterUpgrading", Speed, &GameSettings::UpgradeSettings::freeUpgradeAfterUpgrading, B(true), B(false)),
        Key("upgrades.speedSettings.order", Speed, &GameSettings::UpgradeSettings::order, I(45), I(-1)),
        Key("upgrades.speedSettings.cost.exponential", SpeedCost, &GameSettings::UpgradeSettings::Cost::exponential, B(true), B(false)),
        Key("upgrades.speedSettings.cost.quadratic", SpeedCost, &GameSettings::UpgradeSettings::Cost::quadratic, B(true), B(false)),
        Key("upgrades.speedSettings.cost.initialValue", SpeedCost, &GameSettings::UpgradeSettings::Cost::initialValue, L(125000), L(0)),
        Key("upgrades.speedSettings.cost.increaseValue", SpeedCost, &GameSettings::UpgradeSettings::Cost::increaseValue, F(3.5f), F(0.0f)),
        Key("upgrades.speedSettings.cost.numberOfUpgradesUnaffordableBeforeFreeOffer", SpeedCost, &GameSettings::UpgradeSettings::Cost::numberOfUpgradesUnaffordableBeforeFreeOffer, I(46), I(-1)),
        Key("upgrades.speedSettings.cost.videoRewardAdLocation", SpeedCost, &GameSettings::UpgradeSettings::Cost::videoRewardAdLocation, T("videoRewardAdLocation-SpeedCost"), None()),
        Key("upgrades.speedSettings.cost.gamesPlayedThisBootBeforeAdsOffered", SpeedCost, &GameSettings::UpgradeSettings::Cost::gamesPlayedThisBootBeforeAdsOffered, I(47), I(0)),
        Key("upgrades.speedSettings.cost.adPersistsWhenIgnored", SpeedCost, &GameSettings::UpgradeSettings::Cost::adPersistsWhenIgnored, B(true), B(false)),
        Key("upgrades.speedSettings.cost.attemptsWhilstAvailableBeforeUpgradeHint", SpeedCost, &GameSettings::UpgradeSettings::Cost::attemptsWhilstAvailableBeforeUpgradeHint, I(48), I(-1)),
        Key("upgrades.speedSettings.cost.forceUpgradeOnHint", SpeedCost, &GameSettings::UpgradeSettings::Cost::forceUpgradeOnHint, B(false), B(true)),
        Key("upgrades.speedSettings.cost.freeUpgradeAfterUpgradingChance", SpeedCost, &GameSettings::UpgradeSettings::Cost::freeUpgradeAfterUpgradingChance, I(49), I(100)),
        Key("upgrades.speedSettings.value.initialValue", SpeedValue, &GameSettings::UpgradeSettings::Value::initialValue, F(4.125f), F(0.0f)),
        Key("upgrades.speedSettings.value.increaseValue", SpeedValue, &GameSettings::UpgradeSettings::Value::increaseValue, F(5.25f), F(0.0f)),
        Key("upgrades.speedSettings.value.exponential", SpeedValue, &GameSettings::UpgradeSettings::Value::exponential, B(true), B(false)),
        Key("upgrades.speedSettings.value.quadratic", SpeedValue, &GameSettings::UpgradeSettings::Value::quadratic, B(true), B(false)),
        Key("upgrades.speedSettings.levelCapSettings.isCapped", SpeedCap, &GameSettings::UpgradeSettings::LevelCapSettings::isCapped, B(true), B(false)),
        Key("upgrades.speedSettings.levelCapSettings.cappedInternal", SpeedCap, &GameSettings::UpgradeSettings::LevelCapSettings::cappedInternal, B(true), B(false)),
        Key("upgrades.speedSettings.levelCapSettings.maxLevel", SpeedCap, &GameSettings::UpgradeSettings::LevelCapSettings::maxLevel, I(50), I(0)),
        Key("upgrades.offlineUpgradeSettings.minTimeAway", Offline, &GameSettings::UpgradeSettings::minTimeAway, L(126000), L(0)),
        Key("upgrades.offlineUpgradeSettings.maxTimeAway", Offline, &GameSettings::UpgradeSettings::maxTimeAway, L(127000), L(0)),
        Key("upgrades.offlineUpgradeSettings.cost.initialValue", OfflineCost, &GameSettings::UpgradeSettings::Cost::initialValue, L(128000), L(0)),
        Key("upgrades.offlineUpgradeSettings.value.increaseValue", OfflineValue, &GameSettings::UpgradeSettings::Value::increaseValue, F(6.5f), F(0.0f)),
        Key("upgrades.offlineUpgradeSettings.levelCapSettings.isCapped", OfflineCap, &GameSettings::UpgradeSettings::LevelCapSettings::isCapped, B(true), B(false)),
        Key("upgrades.stealthSettings.upgradeName", Stealth, &GameSettings::UpgradeSettings::upgradeName, T("upgradeName-Stealth"), None()),
        Key("upgrades.stealthSettings.order", Stealth, &GameSettings::UpgradeSettings::order, I(51), I(-1)),
        Key("upgrades.stealthSettings.cost.exponential", StealthCost, &GameSettings::UpgradeSettings::Cost::exponential, B(true), B(false)),
        Key("upgrades.stealthSettings.value.initialValue", StealthValue, &GameSettings::UpgradeSettings::Value::initialValue, F(7.75f), F(0.0f)),
        Key("upgrades.stealthSettings.levelCapSettings.maxLevel", StealthCap, &GameSettings::UpgradeSettings::LevelCapSettings::maxLevel, I(52), I(0)),
        Key("offlineEarningsVideoRewardButton.adLocationDouble", OfflineButton, &GameSettings::VideoRewardButtonSettings::adLocationDouble, T("adLocationDouble-OfflineButton"), None()),
        Key("offlineEarningsVideoRewardButton.adLocationTriple", OfflineButton, &GameSettings::VideoRewardButtonSettings::adLocationTriple, T("adLocationTriple-OfflineButton"), None()),
        Key("offlineEarningsVideoRewardButton.earningsType", OfflineButton, &GameSettings::VideoRewardButtonSettings::earningsType, T("earningsType-OfflineButton"), None()),
        Key("offlineEarningsVideoRewardButton.ignoreDoubleTargetShowTriple", OfflineButton, &GameSettings::VideoRewardButtonSettings::ignoreDoubleTargetShowTriple, I(53), I(0)),
        Key("offlineEarningsVideoRewardButton.collectButtonDelayTime", OfflineButton, &GameSettings::VideoRewardButtonSettings::collectButtonDelayTime, L(129000), L(0)),
        Key("offlineEarningsVideoRewardButton.doubleTripleButtonDelayTime", OfflineButton, &GameSettings::VideoRewardButtonSettings::doubleTripleButtonDelayTime, L(130000), L(0)),
        Key("offlineEarningsVideoRewardButton.resetDoubleIgnoreCount", OfflineButton, &GameSettings::VideoRewardButtonSettings::resetDoubleIgnoreCount, B(true), B(false)),
        Key("levelCompleteVideoRewardButton.earningsType", LevelCompleteButton, &GameSettings::VideoRewardButtonSettings::earningsType, T("earningsType-LevelCompleteButton"), None()),
        Key("levelCompleteVideoRewardButton.collectButtonDelayTime", LevelCompleteButton, &GameSettings::VideoRewardButtonSettings::collectButtonDelayTime, L(131000), L(0)),
        Key("playerSettings.playerStartSpeed", Player, &GameSettings::PlayerSettings::playerStartSpeed, F(8.375f), F(0.0f)),
        Key("playerSettings.playerUpgradeSpeed", Player, &GameSettings::PlayerSettings::playerUpgradeSpeed, F(9.5f), F(0.0f)),
        Key("playerSettings.playerSpeedDecrease", Player, &GameSettings::PlayerSettings::playerSpeedDecrease, F(10.25f), F(0.0f)),
        Key("playerSettings.turnSpeed", Player, &GameSettings::PlayerSettings::turnSpeed, F(11.5f), F(0.0f)),
        Key("playerSettings.minAttackDistance", Player, &GameSettings::PlayerSettings::minAttackDistance, F(12.625f), F(0.0f)),
        Key("playerSettings.attackOffset", Player, &GameSettings::PlayerSettings::attackOffset, F(13.75f), F(0.0f)),
        Key("playerSettings.forwardMovementSensitivity", Player, &GameSettings::PlayerSettings::forwardMovementSensitivity, F(14.5f), F(0.0f)),
        Key("playerSettings.strafeMovementSensitivity", Player, &GameSettings::PlayerSettings::strafeMovementSensitivity, F(20.5f), F(0.0f)),
        Key("dynamicDifficultySettings.enemyRoutineDifficultyMultiplier", Difficulty, &GameSettings::DynamicDifficultySettings::enemyRoutineDifficultyMultiplier, I(54), I(0)),
        Key("dynamicDifficultySettings.gameOverAfterSpottedMultiplier", Difficulty, &GameSettings::DynamicDifficultySettings::gameOverAfterSpottedMultiplier, I(55), I(0)),
        Key("dynamicDifficultySettings.cameraRoutineDifficultyMultiplier", Difficulty, &GameSettings::DynamicDifficultySettings::cameraRoutineDifficultyMultiplier, I(56), I(0)),
        Key("dynamicDifficultySettings.laserRoutineDifficultyMultiplier", Difficulty, &GameSettings::DynamicDifficultySettings::laserRoutineDifficultyMultiplier, I(57), I(0)),
        Key("dynamicDifficultySettings.laserOnOffDifficultyMultiplier", Difficulty, &GameSettings::DynamicDifficultySettings::laserOnOffDifficultyMultiplier, I(58), I(0)),
        Key("dynamicDifficultySettings.defaultDynamicDifficultyLevel", Difficulty, &GameSettings::DynamicDifficultySettings::defaultDynamicDifficultyLevel, I(59), I(0)),
        Key("dynamicDifficultySettings.maxDynamicDifficultyLevel", Difficulty, &GameSettings::DynamicDifficultySettings::maxDynamicDifficultyLevel, I(60), I(0)),
        Key("dynamicDifficultySettings.minDynamicDifficultyLevel", Difficulty, &GameSettings::DynamicDifficultySettings::minDynamicDifficultyLevel, I(61), I(0)),
        Key("dynamicDifficultySettings.dynamicDifficultyIncreaseAmount", Difficulty, &GameSettings::DynamicDifficultySettings::dynamicDifficultyIncreaseAmount, I(62), I(0)),
        Key("dynamicDifficultySettings.dynamicDifficultyDecreaseAmount", Difficulty, &GameSettings::DynamicDifficultySettings::dynamicDifficultyDecreaseAmount, I(63), I(0)),
        Key("taserSettings.failsUntilTaserOffer", Taser, &GameSettings::TaserSettings::failsUntilTaserOffer, I(64), I(0)),
        Key("taserSettings.repeatTaserOffer", Taser, &GameSettings::TaserSettings::repeatTaserOffer, I(65), I(0)),
        Key("taserSettings.minAttackDistance", Taser, &GameSettings::TaserSettings::minAttackDistance, F(21.25f), F(0.0f)),
        Key("taserSettings.offerStunGunEveryXStages", Taser, &GameSettings::TaserSettings::offerStunGunEveryXStages, I(66), I(0)),
        Key("taserSettings.dontOfferStunGunIfUsedInPreviousXStages", Taser, &GameSettings::TaserSettings::dontOfferStunGunIfUsedInPreviousXStages, I(67), I(0)),
        Key("taserSettings.useStunGunButton", Taser, &GameSettings::TaserSettings::useStunGunButton, B(true), B(false)),
        Key("taserSettings.startDisplayingStunGunButtonAtStage", Taser, &GameSettings::TaserSettings::startDisplayingStunGunButtonAtStage, I(68), I(0)),
        Key("taserSettings.displayStunGunButtonEveryXStages", Taser, &GameSettings::TaserSettings::displayStunGunButtonEveryXStages, I(69), I(0)),
        Key("taserSettings.distanceFromStartToDismissStunGunButton", Taser, &GameSettings::TaserSettings::distanceFromStartToDismissStunGunButton, F(22.75f), F(0.0f)),
        Key("taserSettings.freeStunGunActive", Taser, &GameSettings::TaserSettings::freeStunGunActive, B(true), B(false)),
        Key("taserSettings.giveFreeStunGunOnStage", Taser, &GameSettings::TaserSettings::giveFreeStunGunOnStage, I(70), I(0)),
        Key("taserSettings.doWeOfferFreeStunGunIfPreviouslyUsed", Taser, &GameSettings::TaserSettings::doWeOfferFreeStunGunIfPreviouslyUsed, B(true), B(false)),
        Key("earningSettings.stageBase", Earnings, &GameSettings::EarningSettings::stageBase, F(23.5f), F(0.0f)),
        Key("earningSettings.stageMulti", Earnings, &GameSettings::EarningSettings::stageMulti, F(24.125f), F(0.0f)),
        Key("earningSettings.levelBase", Earnings, &GameSettings::EarningSettings::levelBase, F(25.25f), F(0.0f)),
        Key("earningSettings.levelMulti", Earnings, &GameSettings::EarningSettings::levelMulti, F(26.5f), F(0.0f)),
        Key("projectPushNotificationSettings.maxOfflineEarnings.timeInMilliSeconds", OfflineReminder, &PushNotificationInfo::timeInMilliSeconds, L(132000), L(0)),
        Key("projectPushNotificationSettings.maxOfflineEarnings.title", OfflineReminder, &PushNotificationInfo::title, T("title-OfflineReminder"), None()),
        Key("projectPushNotificationSettings.maxOfflineEarnings.message", OfflineReminder, &PushNotificationInfo::message, T("message-OfflineReminder"), None()),
    };
    return cases;
}

// Reads a case's field, turning an absent section into a failure message.
std::optional<JsonValue> Read(const KeyCase& c, const GameSettings& doc, std::string& error) {
    // Sections are reached only inside this block, so one missing section becomes a failed row
    // with a message. Uncaught, the exception would leave the test body without saying which row
    // was being read.
    try {
        return c.read(doc);
    } catch (const std::exception& e) {
        // Copies the text, because the exception object ends with the handler. The string is
        // written only here, so callers pass a new one for each row and never see an older
        // message.
        error = e.what();
        return std::nullopt;
    }
}

// Starts from a new document each time. Parsing into one that was used before would mix its
// earlier values with the defaults that the tests want to see.
std::shared_ptr<GameSettings> Parse(const JsonTable& table) {
    auto doc = std::make_shared<GameSettings>();
    doc->ParseResponse(table, true);
    return doc;
}

// The (class, key) pairs reached by walking the mapping tables from the root.
using ClassKey = std::pair<std::type_index, std::string>;
// Follows the element type through arrays and maps until something else is reached, then gives its
// class if it is a record and null otherwise. For pushNotificationInfos that is
// PushNotificationInfo; for prizeOrder, an array of integers, it is null.
const std::type_info* RecordClassOf(const FieldType& type) {
    const FieldType* t = &type;
    while (t->kind == FieldKind::Array || t->kind == FieldKind::Map) t = t->element;
    return t->kind == FieldKind::Record ? t->recordClass : nullptr;
}
// Walks the mapping tables depth first and collects each class's keys in `out`. It returns void
// because the ASSERT macros need that, so a failure in a nested call ends only that call and the
// caller carries on with its next key.
void RegisteredKeys(std::type_index type, std::set<ClassKey>& out) {
    const MappingTable* table = ServerObjectMappings::GetTable(type);
    ASSERT_NE(table, nullptr) << type.name();
    for (const auto& entry : table->GetMapped()) {
        // A pair that is already in the set is not followed again. ForceConnectionSettings, for
        // instance, is reached by two root keys: the second visit finds its keys recorded and goes
        // no deeper. This would also end the walk for a class that contains itself.
        if (!out.insert({type, entry.GetName()}).second) continue;
        // Plain values have no nested class and end the branch here. For sections, lists and maps
        // of records the walk goes on with the record's class.
        if (const std::type_info* nested = RecordClassOf(entry.GetType())) RegisteredKeys(*nested, out);
    }
}
// The (class, key) pairs a path goes through.
void KeysOnPath(const std::string& path, std::set<ClassKey>& out) {
    // The walk starts at the root class, and each step looks its key up in the class reached so
    // far. For "upgrades.speedSettings.cost.quadratic" it records upgrades of the root,
    // speedSettings of Upgrades, cost of UpgradeSettings and quadratic of Cost.
    std::type_index type = typeid(GameSettings);
    for (const SettingsTest::PathStep& step : SettingsTest::SplitPath(path)) {
        // Only the step's key is used. An index makes no difference here, because the elements of
        // an array share one class and therefore one table.
        const auto* entry = ServerObjectMappings::GetValue(type, step.key);
        // A misspelt key, or a field name in place of a key, ends the walk of this path with a
        // message. The pairs recorded before it stay in the set.
        ASSERT_NE(entry, nullptr) << path << ": no key " << step.key;
        out.insert({type, step.key});
        // A key that leads to a record moves the walk into that class. At the last step, a plain
        // value, the type stays as it is and is not used again.
        if (const std::type_info* nested = RecordClassOf(entry->GetType())) type = *nested;
    }
}

// Each test gets its own instance, and with it a fixture table that no other test has touched.
class SettingsKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables have to exist before they are looked up by class. The coverage test parses no
        // document of its own, so without this call it could find no table when it runs alone.
        GameSettings().GetMappings();
        m_fixture = SettingsTest::FullDocumentFixture();
    }
    JsonTable m_fixture;
};

// Parses everything at once and reads every row back. This shows that each key reaches its field
// with the right value, but for bools it cannot tell two exchanged keys apart; the test that sends
// single keys does that.
TEST_F(SettingsKeysTest, FullFixtureFillsEveryKey) {
    const auto doc = Parse(m_fixture);
    for (const KeyCase& c : Cases()) {
        // Declared inside the loop so that each row starts with an empty message.
        std::string error;
        const std::optional<JsonValue> value = Read(c, *doc, error);
        // An unreadable field ends the test, because the next line dereferences the optional. A
        // wrong value only records a failure, so one run lists all the rows that differ.
        ASSERT_TRUE(value) << c.path << ": " << error;
        EXPECT_EQ(*value, c.fixture) << c.path;
    }
}

// The skeleton has to keep the sections and list elements and lose only the keys that carry
// values. If it dropped a section, the accessor would throw and the row would fail, so a default
// is never taken as confirmed by a section that is not there.
TEST_F(SettingsKeysTest, SectionsWithoutTheirKeysKeepEveryDefault) {
    const auto doc = Parse(SettingsTest::Skeleton(m_fixture));
    for (const KeyCase& c : Cases()) {
        std::string error;
        const std::optional<JsonValue> value = Read(c, *doc, error);
        ASSERT_TRUE(value) << c.path << ": " << error;
        // What counts is the value after a parse, not after construction alone. For
        // ratingReviewThreshold this is 4 and for euCountries the full default list, so a parse
        // that wrote zero or cleared the list for a missing key would fail here.
        EXPECT_EQ(*value, c.absent) << c.path;
    }
}

// A key mapped to a neighbour's field, or two keys to one field, shows here
// even where the fixture's values could not tell them apart (bools).
TEST_F(SettingsKeysTest, EachKeyFillsOnlyItsOwnField) {
    // Computed once and copied for each probe, since it is the same starting point every time.
    const JsonTable skeleton = SettingsTest::Skeleton(m_fixture);
    // Each row in turn is the one key that is sent, and all rows are read back for it. The work
    // grows with the square of the table's length, with one parse for each probe.
    for (const KeyCase& probe : Cases()) {
        if (probe.fixture == probe.absent) continue;  // "deleted_on" 0: nothing to tell apart
        // Every probe starts again from the skeleton. A key left over from the probe before would
        // make its row differ from `absent` and blame the wrong key.
        JsonTable table = skeleton;
        // Find is dereferenced without a check, so each path in the table has to exist in the
        // fixture. The last test compares the two sets of paths and reports any that do not match.
        SettingsTest::Set(table, probe.path, *SettingsTest::Find(m_fixture, probe.path));
        const auto doc = Parse(table);
        for (const KeyCase& c : Cases()) {
            std::string error;
            const std::optional<JsonValue> value = Read(c, *doc, error);
            ASSERT_TRUE(value) << "with only " << probe.path << ": " << c.path << ": " << error;
            // The row being probed is recognised by its address, and only it may show the fixture
            // value. If "offerBribeRV" were mapped to the field oneBribePerStage, two rows would
            // fail: the probed one would still read false, and the row of oneBribePerStage would
            // read true.
            EXPECT_EQ(*value, &c == &probe ? c.fixture : c.absent) << "with only " << probe.path << ", reading " << c.path;
        }
    }
}

// Closes the gaps the other tests leave, since they only know the rows in the table. A key
// registered without a row, a row given twice, and a fixture key without a row each fail here.
TEST_F(SettingsKeysTest, TableCoversEveryRegisteredKeyAndTheFixtureHoldsNoOther) {
    std::set<ClassKey> registered;
    // Collects pairs of class and key, not paths, so a class used in several places counts its
    // keys once. A new key in any mapped class changes the number expected below, and that number
    // has to be updated with it.
    RegisteredKeys(typeid(GameSettings), registered);
    // 217 keys of the tree and the five document keys.
    EXPECT_EQ(registered.size(), 222u);

    // Filled from the rows' paths, sections on the way included. A key such as "cost" that only
    // leads to other keys is therefore covered by the rows beneath it and needs no row of its own.
    std::set<ClassKey> covered;
    std::set<std::string> casePaths;
    for (const KeyCase& c : Cases()) {
        KeysOnPath(c.path, covered);
        // insert reports false for a path that is already present. Without this check a copied row
        // with an unchanged path would go unnoticed, because the set comparison at the end ignores
        // duplicates.
        EXPECT_TRUE(casePaths.insert(c.path).second) << "twice: " << c.path;
    }
    // Only this direction needs a loop, because KeysOnPath adds nothing but pairs it has found in
    // the mapping tables. The message gives the key and the class's type name, whose form depends
    // on the compiler.
    for (const ClassKey& key : registered)
        EXPECT_TRUE(covered.count(key)) << "no case reads " << key.second << " of " << key.first.name();

    // Gathers the fixture's paths in the same notation as the rows, starting from an empty prefix.
    // A list of texts or numbers has to come out as a single path, since the table has one row for
    // the whole of prizeOrder and not one for each entry.
    std::vector<std::string> leaves;
    SettingsTest::LeafPaths(m_fixture, "", leaves);
    // Compared as sets, so the order of keys in the fixture does not matter. A mismatch means
    // either a fixture key that no row reads or a row whose key the fixture lacks, which the
    // probing test could not look up.
    EXPECT_EQ(std::set<std::string>(leaves.begin(), leaves.end()), casePaths);
}

}  // namespace
