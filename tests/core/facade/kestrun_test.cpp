// The service facade: missing-module answers, first registration wins, and
// forwarding to the registered modules.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analytics/player_interaction_schema.h"
#include "core/analytics/player_popup_schema.h"
#include "core/analytics/reward_ad_offered_schema.h"
#include "core/facade/kestrun.h"
#include "core/save_data/save_data_manager.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Kestrun;

// Several cases start by expecting null from an accessor such as Ads() or Market(), so a
// registration made in one test must not carry over into the next. Tests here own their modules
// and hand the facade raw pointers, which lets them free a module while it is still registered.
class KestrunTest : public TestSupport::ServiceTest {
protected:
    // The test owns the manager and registers it with get(), so the manager's lifetime ends with
    // the test's unique_ptr, whatever the facade still holds. A call after Restart() gives a
    // manager that reads what an earlier one wrote.
    std::unique_ptr<SVCore::SaveData::SaveDataManager> NewSaveData() {
        auto m = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m->Initialise(nullptr);
        return m;
    }
};

// Registering null still creates the access object, so Core() is not null and can be called
// without a check. With no manager behind it, a getter hands back the caller's default and a
// setter has no effect.
TEST_F(KestrunTest, CoreAccessWithoutSaveDataAnswersTheDefaultsAndDoesNothing) {
    Kestrun::InitialiseCoreKestrun(nullptr, nullptr, nullptr);
    auto* core = Kestrun::Core();
    ASSERT_NE(core, nullptr);
    // The defaults here are not the types' zero values, so an answer of 7, 42 or 1.5 can only be
    // the argument coming back.
    EXPECT_EQ(core->GetInt("stats_boot_count", 7), 7);
    EXPECT_EQ(core->GetLong("stats_install_time", 42), 42);
    EXPECT_EQ(core->GetFloat("stats_boot_count", 1.5f), 1.5f);
    EXPECT_TRUE(core->GetBool("stats_boot_count", true));
    EXPECT_EQ(core->GetString("vendor_id", "x"), "x");
    // A nullopt default comes back as nullopt and not as an empty string, so a caller can tell a
    // missing value from an empty one.
    EXPECT_EQ(core->GetString("vendor_id", std::nullopt), std::nullopt);
    EXPECT_TRUE(core->GetList<int>("vendor_id").empty());
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // argument at the comma between the template arguments.
    EXPECT_TRUE((core->GetDictionary<std::string, int>("vendor_id").empty()));
    core->SetInt("stats_boot_count", 3);  // nothing to write to, and no error
    core->SaveBucketData();
    EXPECT_FALSE(core->DeviceGetLanguageCode().has_value());
    EXPECT_FALSE(core->DeviceGetRegion().has_value());
    EXPECT_EQ(core->GetUseStats(), nullptr);
}

// A second registration of the same kind is ignored: it neither replaces the first module nor adds
// a second receiver. Start-up code that registers twice therefore keeps the module it registered
// first.
TEST_F(KestrunTest, FirstRegistrationOfEachKindStays) {
    auto first = NewSaveData();
    auto second = NewSaveData();
    Kestrun::InitialiseCoreKestrun(first.get(), nullptr, nullptr);
    Kestrun::InitialiseCoreKestrun(second.get(), nullptr, nullptr);
    // Compares addresses, since two freshly initialised managers would look alike by their
    // contents.
    EXPECT_EQ(Kestrun::Core()->GetSaveDataManager(), first.get());

    TestSupport::RecordingAnalytics a, b;
    Kestrun::InitialiseAnalyticsKestrun(&a);
    Kestrun::InitialiseAnalyticsKestrun(&b);
    // One event is sent and both recorders are counted, which rules out replacement (0 and 1) as
    // well as sending to both (1 and 1).
    Kestrun::Analytics()->SendEvent("session_length");
    EXPECT_EQ(a.events.size(), 1u);
    EXPECT_TRUE(b.events.empty());
}

// Values go in through the facade and are read back both through it and from the manager itself,
// so a value kept only in the access object would not pass.
TEST_F(KestrunTest, CoreAccessForwardsToTheSaveData) {
    auto save = NewSaveData();
    Kestrun::InitialiseCoreKestrun(save.get(), nullptr, nullptr);
    auto* core = Kestrun::Core();
    core->SetInt("stats_boot_count", 5);
    // The number is far above the 32-bit limit of 2147483647, so narrowing it to an int on the way
    // would change it.
    core->SetLong("stats_install_time", 1780315200123);
    core->SetString("vendor_id", "v1");
    core->SetBool("MUSIC_ENABLED", true);
    // The third argument keeps this value apart from the plain key: reading with "test_a" finds
    // "B", while reading the same key without it finds nothing.
    core->SetString("AB_TEST_GROUP", "B", "test_a");
    EXPECT_EQ(core->GetInt("stats_boot_count", 0), 5);
    EXPECT_EQ(core->GetLong("stats_install_time", 0), 1780315200123);
    // A long is kept as its decimal text.
    EXPECT_EQ(save->GetString("stats_install_time", "", std::nullopt), "1780315200123");
    EXPECT_EQ(core->GetString("vendor_id", std::nullopt), "v1");
    EXPECT_TRUE(core->GetBool("MUSIC_ENABLED", false));
    EXPECT_EQ(core->GetString("AB_TEST_GROUP", std::nullopt, "test_a"), "B");
    EXPECT_EQ(core->GetString("AB_TEST_GROUP", std::nullopt), std::nullopt);
    // After the delete the key counts as missing again, so the read falls back to its default
    // instead of giving "v1" or an empty string.
    core->DeleteKey("vendor_id");
    EXPECT_EQ(core->GetString("vendor_id", "gone"), "gone");

    core->SaveBucketData();  // written and flushed: a fresh manager over the store sees it
    Restart();
    auto again = NewSaveData();
    // Asks the new manager directly, not the facade. The manager takes its default as the last
    // argument, where the facade's getters take it second; with a default of 0, the 5 must come
    // from the store.
    EXPECT_EQ(again->GetInt("stats_boot_count", "", 0), 5);
}

// The facade holds a raw pointer to a module that the test frees. The access object outlives the
// module, notices that it is gone and answers as if none had been registered.
TEST_F(KestrunTest, AdsAccessAnswersFalseOnceTheModuleIsGone) {
    // Before any registration the accessor itself is null, which differs from the state after
    // registering null, where the object exists and gives fixed answers.
    EXPECT_EQ(Kestrun::Ads(), nullptr);
    auto ads = std::make_unique<TestSupport::FakeAds>();
    Kestrun::InitialiseAdsKestrun(ads.get());
    // The fake must first say true through the facade. Otherwise the false at the end could be the
    // fake's own answer and would prove nothing about the freed module.
    ads->adStarted = true;
    EXPECT_TRUE(Kestrun::Ads()->IsAdShowing());
    ads.reset();  // freed: asking it would be a use after free
    EXPECT_FALSE(Kestrun::Ads()->IsAdShowing());
}

// An ads module that is a component, as the scene's ads manager is.
class AdsComponent : public Engine::Component, public TestSupport::FakeAds {
public:
    // Showing from the moment it is created, so a later false can only mean that the component is
    // gone.
    AdsComponent() { adStarted = true; }
};

// Here the engine, not a unique_ptr, ends the module's life. The facade must treat a destroyed
// component like a freed plain module.
TEST_F(KestrunTest, ComponentModulesCountAsMissingOnceTheEngineDestroyedThem) {
    Engine::GameObject* object = Engine::GameObject::Create("Ads");
    // The game object owns the component, so the test holds no owning pointer and destroys the
    // object instead.
    Kestrun::InitialiseAdsKestrun(object->AddComponent<AdsComponent>());
    EXPECT_TRUE(Kestrun::Ads()->IsAdShowing());
    Engine::Destroy(object);
    // Destruction is carried out by the frame step, so the check has to come after it and not
    // straight after Destroy().
    driver.Step();
    EXPECT_FALSE(Kestrun::Ads()->IsAdShowing());
}

// Covers writes as well as reads after the modules are freed: a write is dropped, a read gives its
// default, and the accessors for the modules themselves give null.
TEST_F(KestrunTest, DeletedPlainModulesAnswerAsMissing) {
    auto save = NewSaveData();
    auto analytics = std::make_unique<TestSupport::RecordingAnalytics>();
    Kestrun::InitialiseCoreKestrun(save.get(), nullptr, nullptr);
    Kestrun::InitialiseAnalyticsKestrun(analytics.get());
    // Stores 2 while the manager is alive. When the later read gives 9, neither this value nor the
    // 3 written after the reset has been kept in the facade.
    Kestrun::Core()->SetInt("stats_boot_count", 2);
    save.reset();
    analytics.reset();
    Kestrun::Core()->SetInt("stats_boot_count", 3);
    EXPECT_EQ(Kestrun::Core()->GetInt("stats_boot_count", 9), 9);
    EXPECT_EQ(Kestrun::Core()->GetSaveDataManager(), nullptr);
    // Must reach neither the freed recorder nor an error; the handler is then reported as null.
    Kestrun::Analytics()->SendEvent("after");
    EXPECT_EQ(Kestrun::Analytics()->GetAnalyticsHandler(), nullptr);
}

// Sends one call through each overload of SendEvent, plus the player ID and the purchase, and
// checks what the recorder received.
TEST_F(KestrunTest, AnalyticsAccessForwardsEveryForm) {
    TestSupport::RecordingAnalytics analytics;
    Kestrun::InitialiseAnalyticsKestrun(&analytics);
    auto* a = Kestrun::Analytics();
    a->SendEvent("one");
    // The single name and value pair arrives as a parameter list with one entry, which is why it
    // is looked up as params[0] below.
    a->SendEvent("two", "p", SVCore::Utils::JsonValue(3));
    a->SendEvent("three", std::vector<SVCore::AnalyticsParam>{{"x", SVCore::Utils::JsonValue(true)}});
    a->SetPlayerID("player-1");
    // A purchase is recorded in its own list and does not count as an event, so the event count
    // stays at 3.
    a->SendProductPurchasedEvent(4.99, "EUR", "no_ads", "GPA.1", "receipt");
    // ASSERT stops the test if an event is missing, because the next lines index into the vector
    // and would read past its end.
    ASSERT_EQ(analytics.events.size(), 3u);
    EXPECT_EQ(analytics.events[1].params[0].name, "p");
    EXPECT_EQ(analytics.events[1].params[0].value, SVCore::Utils::JsonValue(3));
    EXPECT_EQ(analytics.events[2].name, "three");
    EXPECT_EQ(analytics.userIds, std::vector<std::string>{"player-1"});
    ASSERT_EQ(analytics.purchases.size(), 1u);
    EXPECT_EQ(analytics.purchases[0].price, 4.99);
    EXPECT_EQ(analytics.purchases[0].currencyCode, "EUR");
    EXPECT_EQ(analytics.purchases[0].productCode, "no_ads");
    EXPECT_EQ(analytics.purchases[0].transactionID, "GPA.1");
    EXPECT_EQ(analytics.purchases[0].receipt, "receipt");
}

}  // namespace

namespace {

using SVCore::IAdsManager;

// Without any Initialise call these accessors are null, so a caller that may run before start-up
// has to check the pointer before using it.
TEST_F(KestrunTest, AccessObjectsAnswerNoneUntilTheirModuleIsRegistered) {
    EXPECT_EQ(Kestrun::Market(), nullptr);
    EXPECT_EQ(Kestrun::Rating(), nullptr);
    EXPECT_EQ(Kestrun::CrossPromotion(), nullptr);
    EXPECT_EQ(Kestrun::GDPR(), nullptr);
    TestSupport::RecordingMarket first, second;
    Kestrun::InitialiseMarketKestrun(&first);
    Kestrun::InitialiseMarketKestrun(&second);
    // The answer is not needed; the call only has to leave one entry in the recorder that was
    // registered first and none in the second.
    Kestrun::Market()->HasPurchasedNoAds();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}

// A table of operations run against access objects that have no module. Each row performs its
// calls and gives the answer as text, so results of different types can share one comparison.
TEST_F(KestrunTest, MissingModulesGiveTheirFixedAnswersAndCallNoCallback) {
    // These null registrations create the access objects. Without them the accessors would return
    // null and the rows below would dereference it.
    Kestrun::InitialiseAdsKestrun(nullptr);
    Kestrun::InitialiseAnalyticsKestrun(nullptr, nullptr);
    Kestrun::InitialiseMarketKestrun(nullptr);
    Kestrun::InitialiseRatingKestrun(nullptr);
    Kestrun::InitialiseCrossPromotionKestrun(nullptr, nullptr);
    Kestrun::InitialiseGDPRKestrun(nullptr);
    // Counted up by the callbacks in the two ad rows through a reference. A missing module must
    // leave it at 0, so game code must not wait for such a callback to continue.
    int callbacks = 0;
    // An operation without a result returns an empty string, so its row still runs and passes as
    // long as the call returns normally.
    struct Case {
        const char* operation;
        std::function<std::string()> answer;
        const char* expected;
    };
    auto text = [](bool b) { return std::string(b ? "true" : "false"); };
    // Building the table calls nothing. The lambdas capture locals by reference and run in the
    // loop below, while those locals are still alive.
    const std::vector<Case> cases = {
        {"Ads CanShowInterstitialAd", [&] { return text(Kestrun::Ads()->CanShowInterstitialAd("level_failed")); },
         "false"},
        {"Ads ShowInterstitialAd",
         [&] {
             Kestrun::Ads()->ShowInterstitialAd("level_failed", [&] { ++callbacks; });
             return std::string();
         },
         ""},
        {"Ads CanShowRewardAd", [&] { return text(Kestrun::Ads()->CanShowRewardAd("bribe")); }, "false"},
        {"Ads ShowRewardAd",
         [&] {
             // The callback is not called with any VideoResult, not even Skipped, so a caller
             // learns that no ad will come by asking CanShowRewardAd first.
             Kestrun::Ads()->ShowRewardAd("bribe", [&](IAdsManager::VideoResult) { ++callbacks; });
             return std::string();
         },
         ""},
        {"Ads banners",
         [&] {
             Kestrun::Ads()->SetBannerAdsEnabled(true);
             Kestrun::Ads()->SetBannerSizeToRegular();
             Kestrun::Ads()->SetBannerSizeToRectangular();
             return std::string();
         },
         ""},
        {"Ads IsAdShowing", [&] { return text(Kestrun::Ads()->IsAdShowing()); }, "false"},
        {"Analytics AddEventWithKey",
         [&] {
             // Real keys start at 0, as the record test further down shows, so -1 cannot be
             // mistaken for the key of an open record.
             return std::to_string(
                 Kestrun::Analytics()->AddEventWithKey(std::make_shared<SVAnalytics::PlayerPopupSchema>("X")));
         },
         "-1"},
        {"Analytics GetOrJoinEvent",
         [&] { return text(Kestrun::Analytics()->GetOrJoinEvent<SVAnalytics::RewardAdOfferedSchema>() != nullptr); },
         "false"},
        {"Analytics GetOrJoinEventWithKey",
         [&] {
             // Key 0 is the first one a record manager hands out; without a manager the lookup
             // gives null, so callers must check before using the record.
             return text(Kestrun::Analytics()->GetOrJoinEventWithKey<SVAnalytics::PlayerPopupSchema>(0) != nullptr);
         },
         "false"},
        {"Analytics others",
         [&] {
             auto* a = Kestrun::Analytics();
             a->SendEvent("e");
             a->SendProgressionEvent(1, 1, Kestrun::AnalyticsAccess::ProgressPhase::LEVEL_PROGRESS,
                                     Kestrun::AnalyticsAccess::ProgressState::START);
             a->SetPlayerID("p");
             // AddEvent takes a record by value here and a shared pointer two lines on, so both
             // overloads run without a manager.
             a->AddEvent(SVAnalytics::PlayerInteractionSchema(
                 "Haptics", SVAnalytics::PlayerInteractionSchema::InteractionAction::TOGGLED, 1));
             a->AddEvent(std::make_shared<SVAnalytics::RewardAdOfferedSchema>());
             a->CloseEvent<SVAnalytics::RewardAdOfferedSchema>();
             a->CloseEventWithKey<SVAnalytics::PlayerPopupSchema>(0);
             return std::string();
         },
         ""},
        {"Market GetBalanceForCurrency",
         [&] { return std::to_string(Kestrun::Market()->GetBalanceForCurrency("coins")); }, "0"},
        {"Market HasPurchasedNoAds", [&] { return text(Kestrun::Market()->HasPurchasedNoAds()); }, "false"},
        {"Market HasPurchasedProductWithClientID",
         [&] { return text(Kestrun::Market()->HasPurchasedProductWithClientID("no_ads")); }, "false"},
        {"Market ShowIAPS", [&] { return text(Kestrun::Market()->ShowIAPS()); }, "false"},
        {"Market subscription pop-ups",
         [&] {
             // With || the later calls run only because the earlier ones answer false. If one
             // answered true the row would already fail, so no wrong answer is hidden.
             return text(Kestrun::Market()->TryShowGameSubscriptionPopUp() ||
                         Kestrun::Market()->ShowUserRequestedSubscriptionFullScreenPopUp() ||
                         Kestrun::Market()->GetSubscriptionsEnabled());
         },
         "false"},
        {"Market others",
         [&] {
             Kestrun::Market()->DoCurrencyTransaction("coins", 5, "prize");
             Kestrun::Market()->TryToShowSpecialOfferAtLocation("start");
             return std::string();
         },
         ""},
        {"Rating TryShowRatingPopUp",
         [&] {
             Kestrun::Rating()->TryShowRatingPopUp();
             return std::string();
         },
         ""},
        {"GDPR CheckGPDR",
         [&] {
             Kestrun::GDPR()->CheckGPDR();
             return std::string();
         },
         ""},
        {"CrossPromotion ambient",
         [&] { return text(Kestrun::CrossPromotion()->TryShowCrossPromotionAmbient(nullptr)); }, "false"},
        {"CrossPromotion boot",
         [&] { return text(Kestrun::CrossPromotion()->TryShowCrossPromotionBootInterstitial()); }, "false"},
    };
    // The expected text is a C string, but the comparison is by content because the left side is a
    // std::string. The operation's name is added so that a failing row can be found.
    for (const Case& c : cases) EXPECT_EQ(c.answer(), c.expected) << c.operation;
    // Checked after the loop, since the callbacks could only have been called while the rows ran.
    EXPECT_EQ(callbacks, 0);
}

// Each double writes down the calls it gets with their arguments, so the tests compare whole call
// lists: a changed argument, a missing call, an extra call or a different order all show up.
TEST_F(KestrunTest, AccessObjectsForwardUnchanged) {
    TestSupport::FakeAds ads;
    TestSupport::RecordingMarket market;
    TestSupport::RecordingRatings ratings;
    TestSupport::RecordingGDPR gdpr;
    TestSupport::FakeCrossPromotionManager crossPromotion;
    TestSupport::RecordingCrossPromotionDisplay display;
    Kestrun::InitialiseAdsKestrun(&ads);
    Kestrun::InitialiseMarketKestrun(&market);
    Kestrun::InitialiseRatingKestrun(&ratings);
    Kestrun::InitialiseGDPRKestrun(&gdpr);
    Kestrun::InitialiseCrossPromotionKestrun(&crossPromotion, &display);

    // Both flags are set because false is also the answer of a missing module; only true proves
    // that the question reached the ads module.
    ads.canShowInterstitial = true;
    ads.canShowRewardAd = true;
    int interstitials = 0;
    std::vector<IAdsManager::VideoResult> rewards;
    EXPECT_TRUE(Kestrun::Ads()->CanShowInterstitialAd("level_complete"));
    Kestrun::Ads()->ShowInterstitialAd("level_complete", [&] { ++interstitials; });
    EXPECT_TRUE(Kestrun::Ads()->CanShowRewardAd("taser"));
    // The result is not available when this call returns. It arrives when FinishRewardAd ends the
    // ad, and Skipped must come through unaltered.
    Kestrun::Ads()->ShowRewardAd("taser", [&](IAdsManager::VideoResult r) { rewards.push_back(r); });
    ads.FinishRewardAd(IAdsManager::VideoResult::Skipped);
    Kestrun::Ads()->SetBannerAdsEnabled(false);
    Kestrun::Ads()->SetBannerSizeToRegular();
    Kestrun::Ads()->SetBannerSizeToRectangular();
    // The module's method names differ from the facade's: ShowRewardAd arrives as
    // ShowUserRequestedAd and SetBannerAdsEnabled as EnableBannerAds. This list pins down which
    // facade call goes to which method.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{
                             "CanShowIntersitial(level_complete)", "TryToShowInterstitial(level_complete)",
                             "CanShowUserRequestedAd(taser)", "ShowUserRequestedAd(taser)", "EnableBannerAds(false)",
                             "SetBannerSizeToRegular", "SetBannerSizeToRectangular"}));
    EXPECT_EQ(interstitials, 1);
    EXPECT_EQ(rewards, std::vector<IAdsManager::VideoResult>{IAdsManager::VideoResult::Skipped});

    // Any value other than 0 will do, since 0 is what a missing market answers.
    market.balance = 120;
    EXPECT_EQ(Kestrun::Market()->GetBalanceForCurrency("coins"), 120);
    // A negative amount keeps its sign on the way, so the same call serves for spending and for
    // earning.
    Kestrun::Market()->DoCurrencyTransaction("coins", -20, "upgrade");
    Kestrun::Market()->TryToShowSpecialOfferAtLocation("start");  // allowed over other pop-ups by default
    Kestrun::Market()->TryToShowSpecialOfferAtLocation("start", false);
    EXPECT_EQ(market.calls,
              (std::vector<std::string>{"GetBalanceForCurrency(coins)", "DoCurrencyTransaction(coins,-20,upgrade)",
                                        "TryToShowSpecialOfferAtLocation(start,true)",
                                        "TryToShowSpecialOfferAtLocation(start,false)"}));

    Kestrun::Rating()->TryShowRatingPopUp();
    EXPECT_EQ(ratings.shown, 1);
    Kestrun::GDPR()->CheckGPDR();
    EXPECT_EQ(gdpr.calls, std::vector<std::string>{"CheckGPDR"});
    // Makes the display report that it showed something; the facade passes that answer on, whereas
    // a missing module gives false.
    display.shows = true;
    Engine::GameObject* container = Engine::GameObject::Create("Container");
    EXPECT_TRUE(Kestrun::CrossPromotion()->TryShowCrossPromotionAmbient(container->GetTransform()));
    EXPECT_TRUE(Kestrun::CrossPromotion()->TryShowCrossPromotionBootInterstitial());
    // The display must receive the very transform the caller passed, so the pointers are compared.
    EXPECT_EQ(display.ambientContainers, std::vector<Engine::Transform*>{container->GetTransform()});
    EXPECT_EQ(display.bootWithCallback, std::vector<bool>{false}) << "the boot interstitial has no finished callback";
    // Two objects are registered for cross promotion: the display does the showing, and the
    // manager is only handed back by this accessor.
    EXPECT_EQ(Kestrun::CrossPromotion()->GetCrossPromotionManager(), &crossPromotion);
}

// Analytics takes two objects: the router gets plain events, while records go to the record
// manager. A record given by value is sent at once; one given as a shared pointer stays open, can
// be fetched and changed, and is sent when it is closed.
TEST_F(KestrunTest, RecordOperationsReachTheRecordManager) {
    TestSupport::RecordingAnalytics router;
    TestSupport::RecordingAnalyticsManager records;
    Kestrun::InitialiseAnalyticsKestrun(&router, &records);
    auto* analytics = Kestrun::Analytics();
    using Action = SVAnalytics::PlayerInteractionSchema::InteractionAction;
    analytics->AddEvent(SVAnalytics::PlayerInteractionSchema("collect_reward", Action::DOUBLE, 40));
    const int32_t key = analytics->AddEventWithKey(std::make_shared<SVAnalytics::PlayerPopupSchema>("A"));
    EXPECT_EQ(key, 0);
    // The second pop-up of the same type gets its own key and does not replace the first. It stays
    // open to the end of the test.
    EXPECT_EQ(analytics->AddEventWithKey(std::make_shared<SVAnalytics::PlayerPopupSchema>("B")), 1);
    auto popup = analytics->GetOrJoinEventWithKey<SVAnalytics::PlayerPopupSchema>(key);
    // ASSERT, because the next line dereferences the record.
    ASSERT_NE(popup, nullptr);
    // Changes the open record in place. The value appears in the sent data as app_action_context,
    // so closing must use this same record and not an earlier copy.
    popup->SetCloseType("Close");
    analytics->CloseEventWithKey<SVAnalytics::PlayerPopupSchema>(key);
    auto offered = std::make_shared<SVAnalytics::RewardAdOfferedSchema>();
    analytics->AddEvent(offered);
    // Fetching an open record returns the same shared object, not a copy. It is not closed in this
    // test, so it is not sent.
    EXPECT_EQ(analytics->GetOrJoinEvent<SVAnalytics::RewardAdOfferedSchema>(), offered);
    // Four records were added but two were sent: the interaction straight away and pop-up "A" on
    // closing. Pop-up "B" and the ad offer are still open.
    ASSERT_EQ(records.sent.size(), 2u);
    EXPECT_EQ(records.sent[0].eventName, "player_interaction");
    EXPECT_EQ(records.sent[1].eventName, "player_popup");
    // "A" shows that key 0 closed the first pop-up and not the more recent "B".
    EXPECT_EQ(*records.sent[1].data.Find("app_action_type"), SVCore::Utils::JsonValue("A"));
    EXPECT_EQ(*records.sent[1].data.Find("app_action_context"), SVCore::Utils::JsonValue("Close"));
    EXPECT_EQ(analytics->GetAnalyticsManager(), &records);
}

}  // namespace
