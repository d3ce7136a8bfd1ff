// The consent verdict on one device, offline: the region, the settings'
// switch, the consent data, the tracking permission and the stored answer
// decide canTrack, the verdict operations and whether the pop-up shows; every
// verdict is announced at once and 2.0 s of game time later and switches the
// platform's usage analytics, which track nothing before the first verdict.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/gdpr/gdpr_answers.h"
#include "analytics/gdpr/gdpr_data.h"
#include "analytics/gdpr/gdpr_events.h"
#include "analytics/gdpr/gdpr_manager.h"
#include "core/handles/handle_target.h"
#include "core/ui/popups/pop_up_base.h"
#include "engine/resources.h"
#include "platform/services/usage_analytics.h"
#include "platform/storage/key_value_store.h"
#include "tests/analytics/gdpr/consent_fixture.h"

namespace ConsentTest {
namespace {

using Platform::UsageAnalytics;
using SVGDPR::GDPRAnswers;
using SVGDPR::GDPRData;
using SVGDPR::GDPREvents;

// The boot scene's consent interface as a test sets it.
struct TestDelegate : GDPRManager::IDelegate, SVCore::HandleTarget {
    // Both members are loaded when the fixture object is constructed, so before SetUp and Boot
    // run. Tests change them afterwards, before Initialise, to take the data away or to hold the
    // pop-up back.
    std::shared_ptr<const GDPRData> data = GDPRData::Load("Configs/GDPRData");
    std::shared_ptr<const Engine::Prefab> popUpTemplate = Engine::Resources::LoadPrefab("Prefabs/Popups/PopUpGDPR");
    bool overrideShow = false;
    std::shared_ptr<const GDPRData> GetGDPRData() override { return data; }
    std::shared_ptr<const Engine::Prefab> GetGDPRPopUpTemplate() override { return popUpTemplate; }
    bool ProjectOverrideGDPRShow() override { return overrideShow; }
};

// A run whose consent module the test makes itself.
class GDPRManagerTest : public ConsentRunTest {
protected:
    void SetUp() override {
        ConsentRunTest::SetUp();
        // Boot reads this flag and then clears the consent module factory, so it must be set
        // before Boot. The manager a test makes is then the only one announcing verdicts, and a
        // pop-up found in the scene is its own.
        m_bootConsentModule = false;
    }
    TestDelegate m_delegate;
};

// One row of the verdict table: the fields from region to stored are the inputs, those from
// canTrack on are what the manager must report straight after Initialise.
struct VerdictCase {
    const char* name;
    const char* region;
    bool enabled;
    bool withData;
    bool tracking;
    std::optional<bool> stored;  // the stored answer for the policy version
    bool canTrack;
    bool given;     // HasGivenConsent
    bool answered;  // HasAnsweredGDPR
    bool asked;     // WasConsentAsked
    bool popUp;
};

class VerdictTest : public GDPRManagerTest, public ::testing::WithParamInterface<VerdictCase> {};

// The order matters: region and permission are set before the boot, the settings switch and the
// stored answer after it, and all of them before Initialise, which computes the verdict and opens
// the pop-up within the call.
TEST_P(VerdictTest, RegionSettingsDataPermissionAndAnswerGiveTheVerdict) {
    const VerdictCase& c = GetParam();
    Platform::DeviceLocation::SetCountry(std::string(c.region));
    Platform::AdvertisingId::SetAnswer("ad-id", c.tracking);
    Boot();
    // The settings document is edited in place, so it has to exist already; Boot brings it in.
    Settings().enabled = c.enabled;
    if (!c.withData) m_delegate.data = nullptr;
    ASSERT_TRUE(GDPRData::Load("Configs/GDPRData"));
    // The version comes from the packaged asset and not from the delegate, whose data may just
    // have been set to null for the cases without data.
    const std::string version = GDPRData::Load("Configs/GDPRData")->version;
    // An empty optional means the player never answered, and nothing is stored. A stored false is
    // a real answer: Declined expects answered to be true, EmptyRegionIsInside expects false.
    if (c.stored) GDPRAnswers::Store(version, *c.stored, 1000);

    GDPRManager manager;
    manager.Initialise(&m_delegate);
    EXPECT_TRUE(manager.HasVerdict());
    EXPECT_EQ(manager.CanTrack(), c.canTrack);
    EXPECT_EQ(manager.HasGivenConsent(), c.given);
    EXPECT_EQ(manager.HasAnsweredGDPR(), c.answered);
    EXPECT_EQ(manager.WasConsentAsked(), c.asked);
    EXPECT_EQ(manager.PopupShown(), c.popUp);
    // PopupShown is the manager's own state, while this looks for the object in the scene; the two
    // must agree.
    EXPECT_EQ(OpenPopUp() != nullptr, c.popUp);
    // The usage analytics follow the verdict.
    EXPECT_EQ(UsageAnalytics::IsEnabled(), c.canTrack);
    EXPECT_EQ(UsageAnalytics::IsLimitUserTracking(), !c.canTrack);
}

// Inside the region tracking needs both the agreement and the device permission:
// AgreedWithoutPermission has given true but canTrack false. Outside neither counts, so
// OutsideTracksWithoutAnything tracks with permission false and no answer. In EmptyRegionIsInside
// the pop-up is open while asked is still false, because asked turns true only when the pop-up has
// closed.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerdictTest,
    ::testing::Values(
        //           name                 region enabled data  track  stored        can    given  answ   asked  popUp
        VerdictCase{"EmptyRegionIsInside", "", true, true, true, std::nullopt, false, false, false, false, true},
        VerdictCase{"LowerCaseFrAgreed", "fr", true, true, true, true, true, true, true, false, false},
        VerdictCase{"AgreedWithoutPermission", "FR", true, true, false, true, false, true, true, false, false},
        VerdictCase{"Declined", "FR", true, true, true, false, false, false, true, false, false},
        VerdictCase{"OutsideTracksWithoutAnything", "US", true, true, false, std::nullopt, true, false, true, true,
                    false},
        VerdictCase{"LowerCaseOutside", "us", true, true, false, std::nullopt, true, false, true, true, false},
        VerdictCase{"DisabledNeverAsks", "fr", false, true, true, std::nullopt, false, false, false, false, false},
        // Without the data asset the verdicts agree: no consent inside, none needed outside.
        VerdictCase{"NoDataInside", "FR", true, false, true, std::nullopt, false, false, false, false, false},
        VerdictCase{"NoDataOutside", "US", true, false, false, std::nullopt, true, true, true, true, false}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

TEST_F(GDPRManagerTest, ThePopUpShowsOncePerRunAndTheOverrideLeavesItToTheGame) {
    Boot();
    m_delegate.overrideShow = true;
    GDPRManager manager;
    manager.Initialise(&m_delegate);
    EXPECT_FALSE(manager.PopupShown()) << "the game decides when";
    // False stands for a resume, which checks again whether to ask. With the override on, it must
    // still leave the pop-up alone.
    manager.DoOnApplicationPause(false);
    EXPECT_FALSE(manager.PopupShown());
    // The direct call is the game's own decision, so it shows the pop-up although the override is
    // on.
    manager.CheckGPDR();
    ASSERT_TRUE(manager.PopupShown());
    ASSERT_NE(OpenPopUp(), nullptr);
    OpenPopUp()->OnClosedPopUpPressed();
    ASSERT_TRUE(driver.RunUntil([] { return OpenPopUp() == nullptr; }, 600));
    EXPECT_TRUE(manager.WasConsentAsked());
    EXPECT_FALSE(manager.HasAnsweredGDPR()) << "closed without an answer";
    manager.CheckGPDR();
    // With the override off and no answer stored, a resume would otherwise have reason to ask. The
    // pop-up already shown in this run is what stops both this and the direct check above.
    m_delegate.overrideShow = false;
    manager.DoOnApplicationPause(false);
    EXPECT_EQ(OpenPopUp(), nullptr) << "at most once per run";
}

// Timeline in game seconds: verdict true at 0, verdict false at 1.0, the first delayed event due
// at 2.0 and the second at 3.0. A shared timer or a shared value would deliver once, or deliver
// false twice.
TEST_F(GDPRManagerTest, EachVerdictIsAnnouncedAtOnceAndTwoSecondsOfGameTimeLater) {
    Platform::DeviceLocation::SetCountry(std::string("US"));
    // Permission answers now wait until AnswerPending releases them. The first verdict does not
    // need one, since the region is outside; the second comes only with the release, so the test
    // fixes its moment.
    Platform::AdvertisingId::SetDeferred(true);
    Boot();
    std::vector<bool> now;
    std::vector<bool> later;
    // The first announcement happens inside Initialise, so both subscriptions must come before it.
    GDPREvents::GDPRCanTrackEvent().Subscribe([&](bool canTrack) { now.push_back(canTrack); });
    GDPREvents::DelayedGDPRCanTrackEvent().Subscribe([&](bool canTrack) { later.push_back(canTrack); });
    GDPRManager manager;
    manager.Initialise(&m_delegate);
    EXPECT_EQ(now, std::vector<bool>{true});
    driver.RunFor(1.0);
    Platform::DeviceLocation::SetCountry(std::string("FR"));
    manager.HandleGameSettingsUpdated();  // the region is read again: inside now
    ASSERT_EQ(Platform::AdvertisingId::AnswerPending(), 1);  // a second verdict, canTrack false
    EXPECT_EQ(now, (std::vector<bool>{true, false}));
    EXPECT_TRUE(later.empty());
    // The clock is now at 2.05, past the first delayed event but short of the second. The value
    // must be true, although the current verdict is already false.
    driver.RunFor(1.05);
    EXPECT_EQ(later, std::vector<bool>{true}) << "each pending event delivers its own verdict";
    // At 3.05 the second delayed event has passed its 2.0 seconds as well.
    driver.RunFor(1.0);
    EXPECT_EQ(later, (std::vector<bool>{true, false}));
}

TEST_F(GDPRManagerTest, NothingIsTrackedBeforeTheFirstVerdict) {
    Platform::DeviceLocation::SetCountry(std::string("US"));
    bool nothingTrackedAtFirstVerdict = false;
    bool first = true;
    // Subscribed before Boot because here the boot scene's own module gives the first verdict,
    // during the boot. The state is sampled inside the handler; after Boot the verdict has already
    // switched the analytics on.
    GDPREvents::GDPRCanTrackEvent().Subscribe([&](bool) {
        if (first) nothingTrackedAtFirstVerdict = UsageAnalytics::NothingTracked() && UsageAnalytics::Changes().empty();
        first = false;
    });
    // Undoes the choice made in SetUp, so Boot keeps the consent module factory.
    m_bootConsentModule = true;
    Boot();  // analytics start before consent: nothing may switch tracking on before it
    ASSERT_FALSE(first);
    EXPECT_TRUE(nothingTrackedAtFirstVerdict);
    EXPECT_TRUE(UsageAnalytics::IsEnabled()) << "outside the region the verdict allows tracking";
}

TEST_F(GDPRManagerTest, AFailingSwitchIsLoggedAndTheVerdictStillGoesOut) {
    Platform::DeviceLocation::SetCountry(std::string("US"));
    // Set before the boot, so the platform's switch is refusing by the time the manager applies
    // its verdict.
    UsageAnalytics::FailCalls("switch refused");
    Boot();
    int events = 0;
    GDPREvents::GDPRCanTrackEvent().Subscribe([&](bool) { ++events; });
    int delayed = 0;
    GDPREvents::DelayedGDPRCanTrackEvent().Subscribe([&](bool) { ++delayed; });
    GDPRManager manager;
    manager.Initialise(&m_delegate);
    EXPECT_TRUE(manager.CanTrack());
    EXPECT_GT(events, 0);
    driver.RunFor(2.1);
    // The number of announcements is left open; what counts is that each has its delayed twin once
    // 2.1 seconds have passed. NothingTracked below confirms that the refused switch changed
    // nothing.
    EXPECT_EQ(delayed, events);
    EXPECT_TRUE(UsageAnalytics::NothingTracked());
}

TEST_F(GDPRManagerTest, TheDevicePermissionIsStoredOnlyWhenItChanges) {
    Boot();
    // Replaces the granted permission from SetUp before Initialise asks for it, so the first
    // stored value is a refusal.
    Platform::AdvertisingId::SetAnswer("ad-id", false);
    GDPRManager manager;
    manager.Initialise(&m_delegate);
    // The device permission is kept among the answers under its own key, apart from the policy
    // version. Comparing with false also proves that something was stored, as an empty optional is
    // not equal to false.
    EXPECT_EQ(GDPRAnswers::Agreed(GDPRManager::DEVICE_CONSENT), false);
    const int64_t firstTime = GDPRAnswers::TimeAgreed(GDPRManager::DEVICE_CONSENT);
    Platform::AdvertisingId::SetAnswer("ad-id", true);
    manager.DoOnApplicationPause(true);  // a pause asks nothing
    EXPECT_EQ(GDPRAnswers::Agreed(GDPRManager::DEVICE_CONSENT), false);
    manager.DoOnApplicationPause(false);
    EXPECT_EQ(GDPRAnswers::Agreed(GDPRManager::DEVICE_CONSENT), true);
    EXPECT_TRUE(manager.TrackingEnabled());
    // Not strictly greater, because both answers may be stored within the same tick of the clock.
    EXPECT_GE(GDPRAnswers::TimeAgreed(GDPRManager::DEVICE_CONSENT), firstTime);
}

}  // namespace
}  // namespace ConsentTest
