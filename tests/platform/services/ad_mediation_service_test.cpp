// The ad-mediation stand-in: callbacks never inside a call, due after their
// unscaled delays in order, nothing served for a unit not initialised, and
// the named show outcomes of the script command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reset_hooks.h"
#include "platform/services/ad_mediation_service.h"

namespace {

using Service = Platform::AdMediationService;

// The service's state is static, so each test starts and ends with a reset. Tests call Listen to
// have callbacks written to heard as short strings, then compare the whole list, which checks
// order and absence as well as presence.
class AdMediationServiceTest : public ::testing::Test {
protected:
    void SetUp() override { Service::Reset(); }
    void TearDown() override { Service::Reset(); }
    std::vector<std::string> heard;
    // The lambdas capture the fixture, so none of them may run once it is destroyed. Entries for
    // the rewarded video start with "r." to tell them from the interstitial's; failures carry the
    // error code, rewards the placement name.
    void Listen() {
        Service::InterstitialCallbacks i;
        i.ready = [this] { heard.push_back("ready"); };
        i.opened = [this] { heard.push_back("opened"); };
        i.closed = [this] { heard.push_back("closed"); };
        i.showFailed = [this](const Service::Error& e) { heard.push_back("failed " + std::to_string(e.code)); };
        Service::SetInterstitialCallbacks(i);
        Service::RewardedCallbacks r;
        r.closed = [this] { heard.push_back("r.closed"); };
        r.rewarded = [this](const Service::Placement& p) { heard.push_back("r.rewarded " + p.placementName); };
        r.showFailed = [this](const Service::Error& e) { heard.push_back("r.failed " + std::to_string(e.code)); };
        Service::SetRewardedCallbacks(r);
    }
};

TEST_F(AdMediationServiceTest, CallbacksComeFromDispatchAfterTheirDelays) {
    Listen();
    Service::Init("0a1b2c3d", {Service::INTERSTITIAL});
    Service::SetInterstitialLoad({true, 0.5});
    Service::LoadInterstitial();
    EXPECT_TRUE(heard.empty());
    // The load is due after 0.5: at 0.4 nothing may be heard, and 0.4 + 0.2 = 0.6 passes the mark.
    // Time advances only by what the test hands to Dispatch, so no real waiting is needed.
    Service::Dispatch(0.4);
    EXPECT_TRUE(heard.empty());
    Service::Dispatch(0.2);
    EXPECT_EQ(heard, std::vector<std::string>{"ready"});
    EXPECT_TRUE(Service::IsInterstitialReady());
    Service::ShowInterstitial("level_failed");
    // Showing uses up the loaded ad at once, before the "opened" callback has been dispatched.
    EXPECT_FALSE(Service::IsInterstitialReady());
    Service::Dispatch(5.0);  // both fall due in one dispatch: in the order they fell due
    EXPECT_EQ(heard, (std::vector<std::string>{"ready", "opened", "closed"}));
    EXPECT_EQ(Service::PendingCallbacks(), 0u);
}

TEST_F(AdMediationServiceTest, NothingIsServedForAUnitNotInitialised) {
    Listen();
    Service::LoadInterstitial();
    Service::Dispatch(1.0);
    EXPECT_FALSE(Service::IsInterstitialReady());
    EXPECT_FALSE(Service::IsRewardedVideoAvailable());
    Service::ShowRewardedVideo("bribe");
    // No time has to pass for the refusal, yet it still arrives through a dispatch. It is the only
    // entry expected, so the earlier load must not have announced "ready".
    Service::Dispatch(0.0);
    EXPECT_EQ(heard, std::vector<std::string>{"r.failed 509"});
}

TEST_F(AdMediationServiceTest, TheNamedOutcomesScriptEveryLaterShow) {
    struct Case {
        const char* name;
        std::vector<std::string> rewarded;
    };
    const std::vector<Case> cases = {
        {"finish", {"r.rewarded bribe", "r.closed"}},
        {"skip", {"r.closed"}},
        {"fail", {"r.failed 509"}},
        {"no-internet", {"r.failed 520"}},
        {"silent", {}},
    };
    for (const auto& c : cases) {
        // The scripted outcome outlasts a show, so each case starts from a reset service, with the
        // callbacks registered again.
        Service::Reset();
        heard.clear();
        Listen();
        Service::Init("0a1b2c3d", {Service::REWARDED_VIDEO});
        Service::Dispatch(1.0);
        // Drops whatever initialising and the first dispatch announced, leaving only the show's
        // callbacks to compare.
        heard.clear();
        auto outcome = Service::ShowOutcomeNamed(c.name);
        // The outcome is dereferenced next, so an unknown name has to end the test here.
        ASSERT_TRUE(outcome) << c.name;
        Service::SetShowOutcome(*outcome);
        Service::ShowRewardedVideo("bribe");
        // Long enough for the delayed callbacks to fall due together; for "silent" it shows that
        // none arrives even then.
        Service::Dispatch(10.0);
        EXPECT_EQ(heard, c.rewarded) << c.name;
    }
    // Names must match exactly, including case; others give no outcome.
    EXPECT_FALSE(Service::ShowOutcomeNamed("Finish"));
    EXPECT_FALSE(Service::ShowOutcomeNamed(""));
}

}  // namespace
