// The mediation adapter's translation of operations into service calls:
// banner sizes and placements, capping of rewarded placements, and a show
// with nothing ready.

#include "ads/mediation/ads_provider_mediation.h"
#include "ads/providers/ads_provider_base.h"
#include "engine/game_object.h"
#include "tests/ads/ads_fixture.h"

namespace {

using namespace AdsTest;
using SVAds::AdsProviderMediation;

// The adapter is built directly, without a manager, and its operations are checked against the
// last line or the number of lines the service recorded. Each ad type has to be dealt before its
// use: DealRewards before availability is asked, DealInterstial before a show. Results that come
// back from the adapter travel through the static events of the provider base, which need a driven
// frame to arrive in the failed-show test.
class MediationTest : public AdsTestBase {};

TEST_F(MediationTest, BannerSizesMapAndTheLoadNamesThePlacement) {
    struct Case {
        std::vector<SVAds::BannerSize> sizes;
        // Records that a different size was set since the start, not that the last size differs
        // from the first. RECTANGULAR followed by REGULAR ends on the initial size and still
        // counts as changed.
        bool changed;
        // The arguments are the service's size, position and placement. The position is 2 when
        // none was set and 1 after TOP.
        const char* load;
    };
    using S = SVAds::BannerSize;
    const std::vector<Case> cases = {
        {{}, false, "LoadBanner(BANNER,2,REGULAR)"},
        {{S::REGULAR}, false, "LoadBanner(BANNER,2,REGULAR)"},
        {{S::RECTANGULAR}, true, "LoadBanner(RECTANGLE,2,RECTANGULAR)"},
        {{S::RECTANGULAR, S::REGULAR}, true, "LoadBanner(BANNER,2,REGULAR)"},
        {{S::LARGE}, true, "LoadBanner(LARGE,2,)"},
        {{S::SMART}, true, "LoadBanner(SMART,2,)"},
    };
    for (const auto& c : cases) {
        Service::Reset();
        AdsProviderMediation adapter(APP_KEY);
        for (auto size : c.sizes) adapter.SetBannerSize(size);
        EXPECT_EQ(adapter.BannerSizeChanged(), c.changed) << c.load;
        adapter.LoadBanner();
        EXPECT_EQ(Service::Calls().back(), c.load);
        // Destroying the banner clears the changed mark, even in the cases that had set it.
        adapter.DestroyBanner();
        EXPECT_FALSE(adapter.BannerSizeChanged());
    }
    AdsProviderMediation adapter(APP_KEY);
    adapter.SetBannerPosition(SVAds::BannerPosition::TOP);
    adapter.LoadBanner();
    EXPECT_EQ(Service::Calls().back(), "LoadBanner(BANNER,1,REGULAR)");
}

TEST_F(MediationTest, ACappedRewardedPlacementIsUnavailableThereOnly) {
    AdsProviderMediation adapter(APP_KEY);
    adapter.DealRewards();
    Service::SetPlacementCapped(Service::REWARDED_VIDEO, "bribe", true);
    EXPECT_FALSE(adapter.IsRewardedVideoAvailable("bribe"));
    EXPECT_TRUE(adapter.IsRewardedVideoAvailable("taser"));
    EXPECT_TRUE(adapter.IsRewardedVideoAvailable(""));
    // Unlike the cap, this withdraws rewarded video as a whole, so the query without a placement
    // now fails as well.
    Service::SetRewardedAvailable(false);
    EXPECT_FALSE(adapter.IsRewardedVideoAvailable(""));
}

// Nothing ready: a load starts, and the show failure comes after the call returned.
TEST_F(MediationTest, AShowWithNothingReadyLoadsAndReportsAFailureLater) {
    // The object handed to Init ends up carrying the dispatch component, as the last check shows.
    Engine::GameObject* go = Engine::GameObject::Create("AdsManager");
    AdsProviderMediation adapter(APP_KEY);
    adapter.Init(go);
    adapter.DealInterstial();
    std::vector<std::string> heard;
    auto token = SVAds::AdsProviderBase::OnInterstitialAdShowFailedEvent.Subscribe(
        [&heard](const std::string& error) { heard.push_back(error); });
    adapter.ShowInterstitial(LOCATION);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(CountCalls("LoadInterstitial"), 1);
    EXPECT_EQ(CountCalls(std::string("ShowInterstitial(") + LOCATION + ")"), 0);
    // The failure is delivered during this frame. A caller can thus finish its own work after
    // ShowInterstitial before it hears the error.
    driver.Step();
    EXPECT_EQ(heard, std::vector<std::string>{"509 : No ads to show"});
    // The event is static and outlives the test, while the handler refers to the local list, so it
    // must be removed here.
    SVAds::AdsProviderBase::OnInterstitialAdShowFailedEvent.Unsubscribe(token);
    EXPECT_NE(go->GetComponent<SVAds::AdMediationDispatch>(), nullptr);
}

}  // namespace
