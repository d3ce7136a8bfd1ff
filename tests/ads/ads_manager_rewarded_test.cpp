// Rewarded requests against the mediation stand-in: every outcome the
// service can script (finish, late finish, skip, 520, other codes with and
// without the reward-ad blocker, silence), the skip wait in game time, marks
// that belong to one request, and a request without a rewarded provider.

#include <functional>

#include "ads/manager/ads_manager.h"
#include "ads/providers/ads_provider_base.h"
#include "engine/time.h"
#include "tests/ads/ads_fixture.h"

namespace {

using namespace AdsTest;

constexpr const char* BRIBE = "bribe";

// Raises the class-wide provider events as an adapter would.
struct ProviderEvents : SVAds::AdsProviderBase {
    using AdsProviderBase::OnRewardedVideoAdClosed;
    using AdsProviderBase::OnRewardedVideoAdOpened;
    using AdsProviderBase::OnRewardedVideoAdRewarded;
    using AdsProviderBase::OnRewardedVideoAdSkipped;
};

class RewardedTest : public AdsTestBase {
protected:
    // Call this after SetUp, which replaces the ad settings and would drop the blocker.
    void EnableBlocker() {
        auto blocker = std::make_shared<GS::RewardAdBlockerSettings>();
        blocker->enabled = true;
        blocker->duration = 3000;
        blocker->overtimeToKill = 1000;
        blocker->retryInterval = 500;
        Ads().rewardAdBlockerSettings = blocker;
    }
    void Request(const char* location = BRIBE) {
        m_manager->ShowUserRequestedAd(location, [this](VideoResult r) { m_results.push_back(r); });
    }
    // A list, so that a second callback for one request shows up. SetUp does not clear it, so
    // loops that run SetUp again clear it themselves.
    std::vector<VideoResult> m_results;
};

// A finished or skipped video ends with AdShown, a failed one with AdFailedShow. The late finish
// closes at 1.1 s and is rewarded at 1.6 s, before the skip wait ends at 3.1 s. Error 520 gives
// FailedNoInternet even with a blocker, while after another code the blocker tries again.
TEST_F(RewardedTest, EachScriptedOutcomeGivesOneResult) {
    using R = Service::RewardedOutcome;
    struct Case {
        const char* what;
        bool blocker;
        std::vector<Service::RewardedScript> shows;  // per show, in order; the rest default
        double runFor;
        VideoResult expected;
        std::vector<std::string> events;
    };
    const std::vector<std::string> finished = {"AdStartedShow", "RewardAdShown(bribe)", "AdShown(bribe)"};
    const std::vector<std::string> skipped = {"AdStartedShow", "RewardAdSkipped(bribe)", "AdShown(bribe)"};
    const std::vector<std::string> failed = {"AdStartedShow", "AdFailedShow"};
    const std::vector<Case> cases = {
        {"finish", false, {{R::Finish}}, 3.0, VideoResult::Finished, finished},
        {"late finish within the skip wait", false, {{R::LateFinish, 0.1, 1.0, 0.5}}, 5.0, VideoResult::Finished,
         finished},
        {"skip", false, {{R::Skip}}, 5.0, VideoResult::Skipped, skipped},
        {"no internet", false, {{R::Fail, 0.1, 1.0, 0.5, {520, "offline"}}}, 2.0, VideoResult::FailedNoInternet,
         failed},
        {"no internet with a blocker", true, {{R::Fail, 0.1, 1.0, 0.5, {520, "offline"}}}, 2.0,
         VideoResult::FailedNoInternet, failed},
        {"other code without a blocker", false, {{R::Fail, 0.1, 1.0, 0.5, {509, "fill"}}}, 2.0, VideoResult::Failed,
         failed},
        {"other code with a blocker: its retry finishes", true,
         {{R::Fail, 0.1, 1.0, 0.5, {509, "fill"}}, {R::Finish}}, 5.0, VideoResult::Finished, finished},
        {"other code with a blocker that gives up", true,
         {{R::Fail, 0.1, 1.0, 0.5, {509, "fill"}}, {R::Silent}, {R::Silent}, {R::Silent}, {R::Silent}, {R::Silent},
          {R::Silent}, {R::Silent}, {R::Silent}, {R::Silent}, {R::Silent}},
         12.0, VideoResult::Failed, failed},
        {"silent without a blocker: no answer within 10 s", false, {{R::Silent}}, 10.5, VideoResult::Failed, failed},
        {"silent with a blocker that gives up", true, {{R::Silent}}, 12.0, VideoResult::Failed, failed},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        m_results.clear();
        if (c.blocker) EnableBlocker();
        StartManager();
        driver.RunFor(1.0);
        for (const auto& show : c.shows) Service::QueueRewardedShow(show);
        // Retries can outnumber the queued scripts. An unscripted show otherwise finishes, which
        // would turn a row that should give up into Finished.
        if (c.blocker) Service::SetDefaultRewardedShow({R::Silent});
        m_events.clear();
        Request();
        EXPECT_TRUE(m_results.empty()) << c.what;
        driver.RunFor(c.runFor);
        EXPECT_EQ(m_results, std::vector<VideoResult>{c.expected}) << c.what;
        EXPECT_EQ(m_events, c.events) << c.what;
        EXPECT_EQ(Engine::FindObjectOfType<SVCore::UI::RewardAdBlocker>(), nullptr) << c.what;
        ExpectNoAdOpen(c.what);
    }
}

TEST_F(RewardedTest, ASkipIsJudgedAfterTwoSecondsOfGameTime) {
    struct Case {
        float timeScale;
        double stillOpenAfterClose;
        double skippedAfterClose;
    };
    for (const Case c : {Case{1.0f, 1.9, 2.2}, Case{0.5f, 3.8, 4.3}}) {
        TearDown();
        SetUp();
        m_results.clear();
        StartManager();
        driver.RunFor(1.0);
        Service::QueueRewardedShow({Service::RewardedOutcome::Skip, 0.1, 1.0});
        Engine::Time::SetTimeScale(c.timeScale);
        Request();
        driver.RunFor(1.1 + c.stillOpenAfterClose);
        EXPECT_TRUE(m_results.empty()) << c.timeScale;
        driver.RunFor(c.skippedAfterClose - c.stillOpenAfterClose);
        EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Skipped}) << c.timeScale;
        // Put back so that the next row's warm-up runs at normal speed. The checks above use
        // EXPECT, so a failed one still gets here.
        Engine::Time::SetTimeScale(1.0f);
    }
}

// A reward that arrives after its request ended marks nothing: the next
// video, closed without reward, is skipped.
TEST_F(RewardedTest, AStaleRewardDoesNotFinishTheNextVideo) {
    StartManager();
    driver.RunFor(1.0);
    // The video closes at 1.1 s, is judged skipped at 3.1 s and gets its reward at 4.1 s, inside
    // the 5.0 s run and before the second request.
    Service::QueueRewardedShow({Service::RewardedOutcome::LateFinish, 0.1, 1.0, 3.0});
    Service::QueueRewardedShow({Service::RewardedOutcome::Skip});
    Request();
    driver.RunFor(5.0);
    ASSERT_EQ(m_results, std::vector<VideoResult>{VideoResult::Skipped});
    Request();
    driver.RunFor(4.0);
    EXPECT_EQ(m_results, (std::vector<VideoResult>{VideoResult::Skipped, VideoResult::Skipped}));
    EXPECT_EQ(Named("ad_reward_rewarded").size(), 1u);  // the stale reward is still recorded
    ExpectNoAdOpen("stale reward");
}

// A new request starts with both marks clear, also when the earlier one had
// its reward already.
TEST_F(RewardedTest, ANewRequestStartsWithBothMarksClear) {
    StartManager();
    driver.RunFor(1.0);
    Service::QueueRewardedShow({Service::RewardedOutcome::Silent});
    Service::QueueRewardedShow({Service::RewardedOutcome::Skip});
    Request();
    // The first show is silent, so its events are raised by hand. Without a close the reward ends
    // nothing; had its mark survived, the second video's close would give Finished.
    ProviderEvents::OnRewardedVideoAdOpened();
    ProviderEvents::OnRewardedVideoAdRewarded(SVAds::AdPlacement(BRIBE, "Reward", 1));
    std::vector<VideoResult> first = m_results;
    Request();  // replaces the first callback, uncalled
    driver.RunFor(5.0);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Skipped});
    ExpectNoAdOpen("marks per request");
}

TEST_F(RewardedTest, ClosedThenRewardedWithinTheWaitFinishesOnceAndSkipsNothingLater) {
    StartManager();
    driver.RunFor(1.0);
    // The reward lands at 0.1 + 1.0 + 1.5 = 2.6 s, half a second before the skip would be judged.
    // Running on to 6.0 s lets a leftover skip show up.
    Service::QueueRewardedShow({Service::RewardedOutcome::LateFinish, 0.1, 1.0, 1.5});
    Request();
    driver.RunFor(6.0);
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Finished});
    EXPECT_TRUE(Named("ad_reward_skipped").empty());
}

TEST_F(RewardedTest, WithoutARewardedProviderTheRequestFailsAtOnceWithNothingStarted) {
    Document().adPlacementProviderWaterfall->reward = std::vector<std::string>{"Other"};
    StartManager();
    // No frames run after this, so the failure has to arrive inside the call.
    Request();
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Failed});
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(CountCalls("ShowRewardedVideo(bribe)"), 0);
    ExpectNoAdOpen("no provider");
}

// The immediate-skip handler (no provider event reaches it) ends the request as skipped.
TEST_F(RewardedTest, TheImmediateSkipHandlerRaisesRewardAdSkippedThenAdShown) {
    StartManager();
    driver.RunFor(1.0);
    Service::QueueRewardedShow({Service::RewardedOutcome::Silent});
    Request();
    m_manager->RewardedVideoAdSkippedEvent();
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Skipped});
    EXPECT_EQ(m_events, (std::vector<std::string>{"AdStartedShow", "RewardAdSkipped(bribe)", "AdShown(bribe)"}));
    ExpectNoAdOpen("immediate skip");
}

// The provider's skipped event is handled as its closed event.
TEST_F(RewardedTest, TheProvidersSkippedEventIsHandledAsAClose) {
    StartManager();
    driver.RunFor(1.0);
    Service::QueueRewardedShow({Service::RewardedOutcome::Silent});
    Request();
    ProviderEvents::OnRewardedVideoAdOpened();
    // As a close, this starts the skip wait, and the reward raised next still turns the result
    // into Finished. An immediate skip would have ended the request as Skipped already.
    ProviderEvents::OnRewardedVideoAdSkipped();
    ProviderEvents::OnRewardedVideoAdRewarded(SVAds::AdPlacement(BRIBE, "Reward", 1));
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Finished});
}

// Rewarded videos play for a player who owns no-ads.
TEST_F(RewardedTest, NoAdsDoesNotStopRewardedVideos) {
    TestSupport::RecordingMarket market;
    market.noAds = true;
    // Set before the first frame, in which the manager's Start reads the no-ads state.
    SVCore::Kestrun::InitialiseMarketKestrun(&market);
    StartManager();
    driver.RunFor(1.0);
    Request();
    driver.RunFor(3.0);
    EXPECT_EQ(m_results, std::vector<VideoResult>{VideoResult::Finished});
}

}  // namespace
