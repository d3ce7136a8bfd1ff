// Interstitial requests against the mediation stand-in: shown and closed,
// refused by each gate (not loaded, capped, no-ads, a request still open),
// show failures and unanswered shows, the cross-promotion preference, and
// the count of interstitials watched.

#include <functional>
#include <limits>

#include "ads/manager/ads_manager.h"
#include "store/events/market_events.h"
#include "tests/ads/ads_fixture.h"

namespace {

using namespace AdsTest;

class InterstitialTest : public AdsTestBase {
protected:
    int Watched() { return SVCore::Kestrun::Core()->GetInt("interstitials_watched", 0); }
    bool SentEvent(const std::string& name) { return !Named(name).empty(); }
};

TEST_F(InterstitialTest, EachRequestEndsWithItsFinishAndTheAdEventsBalanced) {
    struct Case {
        const char* what;
        std::function<void(InterstitialTest&)> arrange;
        bool finishesAtOnce;      // the caller goes on inside the request
        double runFor;            // then frames for this long
        int watched;              // "interstitials_watched" afterwards
        bool shown;               // the service was asked to show
        const char* failedEvent;  // "ad_interstitial_show_failed" with this error, or none
    };
    const std::vector<Case> cases = {
        {"shown and closed", [](InterstitialTest&) {}, false, 2.0, 1, true, nullptr},
        {"nothing loaded", [](InterstitialTest&) { Service::SetInterstitialReady(false); }, true, 0.0, 0, false,
         nullptr},
        {"capped placement",
         [](InterstitialTest&) { Service::SetPlacementCapped(Service::INTERSTITIAL, LOCATION, true); }, true, 0.0, 0,
         false, nullptr},
        {"location without a rule",
         [](InterstitialTest& t) { t.Ads().interstitialLocationSettings->clear(); }, true, 0.0, 0, false, nullptr},
        {"show failed",
         [](InterstitialTest&) {
             Service::QueueInterstitialShow({Service::InterstitialOutcome::ShowFailed, 0.1, 1.0, {509, "boom"}});
         },
         false, 1.0, 0, true, "509 : boom"},
        {"silent service: no answer within 10 s",
         [](InterstitialTest&) { Service::QueueInterstitialShow({Service::InterstitialOutcome::Silent}); }, false,
         10.5, 0, true, "0 : no answer from the ad service"},
        {"ready at the query, gone at the show",
         [](InterstitialTest&) { Service::SetInterstitialReadyAnswers({true, false}); }, false, 0.1, 0, false,
         "509 : No ads to show"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        StartManager();
        LoadFirstInterstitial();
        c.arrange(*this);
        int finished = 0;
        m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
        EXPECT_EQ(finished, c.finishesAtOnce ? 1 : 0) << c.what;
        driver.RunFor(c.runFor);
        EXPECT_EQ(finished, 1) << c.what;
        EXPECT_EQ(Watched(), c.watched) << c.what;
        EXPECT_EQ(CountCalls(std::string("ShowInterstitial(") + LOCATION + ")"), c.shown ? 1 : 0) << c.what;
        const auto failures = Named("ad_interstitial_show_failed");
        if (c.failedEvent) {
            ASSERT_EQ(failures.size(), 1u) << c.what;
            EXPECT_EQ(std::string(std::string_view(failures[0].params[1].value.AsString())), c.failedEvent) << c.what;
        } else {
            EXPECT_TRUE(failures.empty()) << c.what;
        }
        ExpectNoAdOpen(c.what);
    }
}

TEST_F(InterstitialTest, NothingLoadedIsReportedAndALoadStarts) {
    StartManager();
    driver.Step();  // past the start delay (0)
    int finished = 0;
    m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(SentEvent("ad_interstitial_not_loaded"));
    EXPECT_EQ(CountCalls("LoadInterstitial"), 1);
    EXPECT_TRUE(m_events.empty());
}

TEST_F(InterstitialTest, NoAdsOwnedRefusesAtOnce) {
    TestSupport::RecordingMarket market;
    market.noAds = true;
    SVCore::Kestrun::InitialiseMarketKestrun(&market);
    StartManager();
    LoadFirstInterstitial();  // the first frame runs Start, which reads the no-ads state
    int finished = 0;
    m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(CountCalls(std::string("ShowInterstitial(") + LOCATION + ")"), 0);
    EXPECT_FALSE(m_manager->CanShowIntersitial(LOCATION));
    ExpectNoAdOpen("no-ads");
    // Each of the store's three events reads the state again.
    struct Case {
        SVCore::Events::Event<>* event;
        bool noAds;
    };
    for (const Case& c : {Case{&SVMarket::MarketEvents::InventoryFetched, false},
                          Case{&SVMarket::MarketEvents::ProductPurchased, true},
                          Case{&SVMarket::MarketEvents::ProductsFetched, false}}) {
        market.noAds = c.noAds;
        c.event->Raise();
        EXPECT_EQ(m_manager->CanShowIntersitial(LOCATION), !c.noAds);
    }
}

// A request while one is open runs its finish at once, and the open one still ends.
TEST_F(InterstitialTest, ARequestWhileOneIsOpenIsRefusedWithItsFinishAtOnce) {
    StartManager();
    LoadFirstInterstitial();
    int first = 0, second = 0;
    m_manager->TryToShowInterstitial(LOCATION, [&first] { ++first; });
    m_manager->TryToShowInterstitial("level_complete", [&second] { ++second; });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    driver.RunFor(2.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(m_manager->GetTally().interstitialsRefused, 1);
    ExpectNoAdOpen("refused while open");
}

TEST_F(InterstitialTest, ALateCloseAfterTheRequestEndedChangesNothing) {
    StartManager();
    LoadFirstInterstitial();
    // Opened after the 10 s wait: the request ended as a failure before.
    Service::QueueInterstitialShow({Service::InterstitialOutcome::Shown, 11.0, 1.0, {}});
    int finished = 0;
    m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
    driver.RunFor(14.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Watched(), 0);
    ExpectNoAdOpen("late close");
}

TEST_F(InterstitialTest, ADueCrossPromotionThatCannotShowLeavesTheRequestToTheProvider) {
    FakeCrossPromotion display;
    display.canShow = true;
    StartManager();
    m_manager->SetCrossPromotionDisplay(&display);
    LoadFirstInterstitial();
    int finished = 0;
    m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
    EXPECT_EQ(display.showAsked, 1);
    EXPECT_EQ(CountCalls(std::string("ShowInterstitial(") + LOCATION + ")"), 1);
    EXPECT_EQ(display.otherShown, 1);
    driver.RunFor(2.0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_manager->GetTally().crossPromotionShown, 0);
    ExpectNoAdOpen("cross-promotion not shown");
}

TEST_F(InterstitialTest, ADueCrossPromotionIsPreferredOverAReadyProviderInterstitial) {
    FakeCrossPromotion display;
    display.canShow = true;
    display.shows = true;
    StartManager();
    m_manager->SetCrossPromotionDisplay(&display);
    LoadFirstInterstitial();
    int finished = 0;
    m_manager->TryToShowInterstitial(LOCATION, [&finished] { ++finished; });
    EXPECT_EQ(CountCalls(std::string("ShowInterstitial(") + LOCATION + ")"), 0);
    ASSERT_EQ(m_events, std::vector<std::string>{"AdStartedShow"});
    // The pop-up closes.
    display.pending();
    SVAds::AdEvents::SendCrossPromotionAdShownEvent("xpromo");
    SVAds::AdEvents::SendAdShownEvent(LOCATION);
    EXPECT_EQ(finished, 1);
    ExpectNoAdOpen("cross-promotion shown");
}

// The showing rules hear the close before the caller asks for the next one.
TEST_F(InterstitialTest, TheCloseIsRecordedBeforeTheFinishRuns) {
    Ads().interstitialGlobalCoolDown = 60000;
    StartManager();
    LoadFirstInterstitial();
    // The finish asks for the next one at once: the global pause refuses it
    // before any readiness is asked ("not loaded" would follow otherwise).
    m_manager->TryToShowInterstitial(LOCATION, [this] { m_manager->TryToShowInterstitial("level_complete", {}); });
    driver.RunFor(3.0);
    EXPECT_TRUE(Named("ad_interstitial_not_loaded").empty());
    EXPECT_EQ(CountCalls("ShowInterstitial(level_complete)"), 0);
    EXPECT_EQ(m_events, (std::vector<std::string>{"AdStartedShow", "InterstitialAdShown(level_failed)",
                                                  "AdShown(level_failed)"}));
}

TEST_F(InterstitialTest, TheWatchedCountStopsAtTheLargestInt) {
    SVCore::Kestrun::Core()->SetInt("interstitials_watched", std::numeric_limits<int32_t>::max());
    StartManager();
    LoadFirstInterstitial();
    m_manager->TryToShowInterstitial(LOCATION, {});
    driver.RunFor(2.0);
    EXPECT_EQ(Watched(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m_manager->GetTally().interstitialsShown, 1);
}

}  // namespace
