// Set-up of the ad manager: the provider choice from the waterfall lists,
// one initialisation of the mediation adapter, consent heard before the
// first ad unit, a malformed application key, and the pause and consent
// fan-outs to the provider.

#include <algorithm>
#include <optional>

#include "ads/manager/ads_check_can_show.h"
#include "ads/manager/ads_manager.h"
#include "ads/manager/ads_provider_checker.h"
#include "analytics/gdpr/gdpr_events.h"
#include "engine/log.h"
#include "store/events/market_events.h"
#include "tests/ads/ads_fixture.h"

namespace {

using namespace AdsTest;
using List = std::optional<std::vector<std::string>>;

// The tests edit the fixture's settings document, start the manager, and then judge it by the
// providers it hands out and by the lines the ad service recorded, such as "Init(INTERSTITIAL)".
// Edits to the document, the consent module and the log capture come before StartManager, because
// the choice of provider, the consent call and the key check are seen as results of that start.
// Tests that loop over cases rebuild the whole fixture for each case, so call counts do not carry
// over. The last two tests leave the start aside and look at the checker alone and at the
// class-wide event lists after destruction.
class AdsSetupTest : public AdsTestBase {
protected:
    // Gives the position of the first matching line, or the number of recorded lines when there is
    // none. A missing call therefore sorts after every recorded one, which the order checks below
    // must allow for.
    size_t IndexOf(const std::string& call) const {
        const auto calls = Service::Calls();
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
};

TEST_F(AdsSetupTest, TheWaterfallPicksTheFirstKnownNameOfEachList) {
    struct Case {
        const char* what;
        List list;
        bool chosen;
    };
    const std::vector<Case> cases = {
        {"the adapter alone", std::vector<std::string>{"IronSource"}, true},
        {"an unknown name first", std::vector<std::string>{"Other", "IronSource"}, true},
        {"unknown names only", std::vector<std::string>{"x", "y"}, false},
        {"names are case-sensitive", std::vector<std::string>{"ironsource"}, false},
        {"an empty list", std::vector<std::string>{}, false},
        {"no list", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once, so each pass closes the fixture that is open
        // and opens a new one. The framework's own TearDown then closes the last, and set-ups and
        // tear-downs stay paired.
        TearDown();
        SetUp();
        // Only the interstitial list varies. The rewarded and banner lists keep the fixture's
        // values, so a case without an interstitial provider still has to start the other two
        // types.
        Document().adPlacementProviderWaterfall->interstitial = c.list;
        StartManager();
        EXPECT_EQ(m_manager->GetInterstitialAdsProvider() != nullptr, c.chosen) << c.what;
        EXPECT_EQ(CountCalls("Init(INTERSTITIAL)"), c.chosen ? 1 : 0) << c.what;
        // The other types still have the adapter, initialised once.
        EXPECT_NE(m_manager->GetRewardsAdsProvider(), nullptr) << c.what;
        // Equal pointers show that the ad types share one adapter object instead of getting one
        // each.
        EXPECT_EQ(m_manager->GetRewardsAdsProvider(), m_manager->GetBannerAdsProvider()) << c.what;
        const auto calls = Service::Calls();
        // The user id is not known here, so lines are matched by prefix: rfind with position 0 can
        // match only at the start of the line. A second initialisation of the adapter would raise
        // the count to 2.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& s) { return s.rfind("SetUserId(", 0) == 0; }),
                  1)
            << c.what;
    }
}

TEST_F(AdsSetupTest, EveryAdTypeButPlayableInitialisesItsUnitWithTheKey) {
    StartManager();
    // The comparison covers order as well as content: interstitial, then rewarded video, then
    // banner, with no fourth entry for playable ads.
    EXPECT_EQ(Service::InitialisedAdUnits(),
              (std::vector<std::string>{Service::INTERSTITIAL, Service::REWARDED_VIDEO, Service::BANNER}));
    EXPECT_EQ(Service::AppKey(), std::optional<std::string>(APP_KEY));
    EXPECT_EQ(m_manager->GetPlayableAdsProvider(), m_manager->GetInterstitialAdsProvider());
    // A missing user id is turned into an empty one, so both fail the same check.
    EXPECT_FALSE(Service::UserId().value_or("").empty());
}

TEST_F(AdsSetupTest, WithoutWaterfallsNoProviderIsChosen) {
    // This drops the whole section, where the cases above drop or empty a single list in it.
    Document().adPlacementProviderWaterfall = nullptr;
    StartManager();
    EXPECT_EQ(m_manager->GetInterstitialAdsProvider(), nullptr);
    EXPECT_EQ(m_manager->GetRewardsAdsProvider(), nullptr);
    EXPECT_TRUE(Service::Calls().empty());
    EXPECT_FALSE(m_manager->CanShowUserRequestedAd("bribe"));
    int finished = 0;
    // The callback must run although no ad can be shown, or a caller that waits for it would hang.
    // No frame is driven before the check, so it has to run inside the call.
    m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
    EXPECT_EQ(finished, 1);
}

// The service hears the consent module's verdict before any ad unit.
TEST_F(AdsSetupTest, TheServiceHearsConsentBeforeTheFirstAdUnit) {
    struct Case {
        const char* what;
        std::optional<bool> canTrack;  // none: no consent module
        const char* consentCall;
    };
    for (const Case c : {Case{"no consent module", std::nullopt, "SetConsent(false)"},
                         Case{"tracking refused", false, "SetConsent(false)"},
                         Case{"tracking allowed", true, "SetConsent(true)"}}) {
        TearDown();
        SetUp();
        FakeConsent consent;
        if (c.canTrack) {
            consent.canTrack = *c.canTrack;
            // The module has to be registered before the manager starts, since the verdict is
            // expected ahead of the first ad unit.
            SVCore::Kestrun::InitialiseGDPRKestrun(&consent);
        }
        StartManager();
        // Both comparisons are needed. Without any "Init(INTERSTITIAL)" line its index equals the
        // number of calls, and the first check would still pass; the second rules that out. A
        // missing consent line fails the first check, as its index is then the largest possible.
        EXPECT_LT(IndexOf(c.consentCall), IndexOf("Init(INTERSTITIAL)")) << c.what;
        EXPECT_LT(IndexOf("Init(INTERSTITIAL)"), Service::Calls().size()) << c.what;
        // The consent object is local to this pass, so the facade is reset while the object still
        // exists.
        SVCore::Kestrun::ResetInstance();
    }
}

TEST_F(AdsSetupTest, AMalformedAppKeyInitialisesNoAdUnitAndLogsAnError) {
    // The non-empty keys each break the format in one way: upper-case letters, seven characters,
    // nine characters, a letter outside the hexadecimal digits, and a space within eight
    // characters.
    for (const char* key : {"", "0A1B2C3D", "0a1b2c3", "0a1b2c3d4", "0a1b2c3g", "0a1b 2c3"}) {
        TearDown();
        SetUp();
        // The capture must exist before the start, which is when the error is logged.
        Engine::LogCapture log;
        StartManager(key);
        EXPECT_TRUE(Service::InitialisedAdUnits().empty()) << key;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "malformed application key")) << key;
        // The error may say that the key is malformed but must not quote it. A zero-length key is
        // left out, since a search for it would match any text.
        if (*key) {
            EXPECT_FALSE(log.Contains(key)) << key;
        }
        // Requests still end.
        int finished = 0;
        m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
        EXPECT_EQ(finished, 1) << key;
        std::vector<VideoResult> results;
        m_manager->ShowUserRequestedAd("bribe", [&results](VideoResult r) { results.push_back(r); });
        // A user-requested ad may report its failure late, so eleven seconds are driven first.
        // Comparing the whole list also catches a second result for the same request.
        driver.RunFor(11.0);
        EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Failed}) << key;
        ExpectNoAdOpen(key);
    }
}

TEST_F(AdsSetupTest, PauseAndTheDelayedConsentReachTheProviderOnce) {
    StartManager();
    m_manager->DoOnApplicationPause(true);
    m_manager->DoOnApplicationPause(false);
    // The verdict is sent through the static event, not to the manager, so this also proves that
    // the manager subscribed. A start without a consent module sends "SetConsent(false)", hence
    // the single "SetConsent(true)" can come only from here.
    SVGDPR::GDPREvents::SendDelayedGDPRCanTrackEvent(true);
    EXPECT_EQ(CountCalls("OnApplicationPause(true)"), 1);
    EXPECT_EQ(CountCalls("OnApplicationPause(false)"), 1);
    EXPECT_EQ(CountCalls("SetConsent(true)"), 1);
}

TEST_F(AdsSetupTest, TheCheckerCallsBackWithTheFirstUsableNameOrNotAtAll) {
    struct Case {
        std::vector<std::string> list;
        std::vector<std::string> expected;
    };
    for (const auto& c : std::vector<Case>{{{"IronSource"}, {"IronSource"}},
                                           {{"x", "IronSource"}, {"IronSource"}},
                                           {{"x", "y"}, {}},
                                           {{"IronSource", "IronSource"}, {"IronSource"}}}) {
        // A new checker for each case keeps an earlier choice from affecting the next. In the last
        // case the name is listed twice and must still be reported once.
        SVAds::AdsProviderChecker checker;
        std::vector<std::string> chosen;
        checker.BeginProviderChecks(c.list, [&chosen](const std::string& name) { chosen.push_back(name); });
        EXPECT_EQ(chosen, c.expected);
    }
}

// A destroyed manager hears no provider event, and the showing rules of a
// destroyed manager no ad event.
TEST_F(AdsSetupTest, SubscriptionsEndWithTheirReceiver) {
    StartManager();
    // Taken while the manager still listens. Other listeners may be counted too, so the later
    // check is relative: exactly one fewer.
    const size_t rewardListeners = SVAds::AdEvents::RewardAdShown.Count();
    Engine::Destroy(m_manager->GetGameObject());
    // The subscriptions are checked only after a driven frame, not straight after the Destroy
    // call.
    driver.Step();
    EXPECT_EQ(SVAds::AdEvents::RewardAdShown.Count(), rewardListeners - 1);
    EXPECT_TRUE(SVAds::AdsProviderBase::OnInterstitialAdClosedEvent.Empty());
    EXPECT_TRUE(SVAds::AdsProviderBase::OnRewardedVideoAdRewardedEvent.Empty());
    {
        // The inner scope ends the life of the rules object, so the count falls from 2 back to the
        // fixture's own 1.
        SVAds::AdsCheckCanShow rules;
        EXPECT_EQ(SVAds::AdEvents::InterstitialAdShown.Count(), 2u);  // the fixture's counter and the rules
    }
    EXPECT_EQ(SVAds::AdEvents::InterstitialAdShown.Count(), 1u);
    EXPECT_EQ(SVAds::AdEvents::CrossPromotionAdShown.Count(), 0u);
    EXPECT_TRUE(SVGDPR::GDPREvents::DelayedGDPRCanTrackEvent().Empty());
    EXPECT_TRUE(SVMarket::MarketEvents::InventoryFetched.Empty());
}

}  // namespace
