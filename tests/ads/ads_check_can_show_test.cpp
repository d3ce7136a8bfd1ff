// The interstitial showing rules on an injected wall clock and the engine's
// real time since start: the four time gates, the no-consent multiplier and
// the per-location rules.

#include <optional>

#include "ads/manager/ads_check_can_show.h"
#include "core/events/ad_events.h"
#include "tests/ads/ads_fixture.h"

namespace {

using namespace AdsTest;

// Checks the answers of AdsCheckCanShow row by row, on two clocks that move apart: the age of a
// shown ad comes from m_now, which Ago shifts, and the start delay is held against the engine's
// real time, moved by AdvanceRealTime. A row shapes the settings, makes its rules object, raises
// past ad events, moves real time on and then asks. Recorded times outlive the rules object, so a
// row ends with ResetTimes or begins with a full TearDown and SetUp.
class CheckCanShowTest : public AdsTestBase {
protected:
    // A second boot on the same save data.
    void BootAgain() {
        // The facade was handed a raw pointer to the use statistics, so it is reset before the
        // next line destroys them. Initialising new statistics on the kept save data takes the
        // boot count from 1 to 2.
        SVCore::Kestrun::ResetInstance();
        m_useStats = std::make_unique<SVCore::Stats::UseStatsManager>();
        m_useStats->Initialise(*m_saveData);
        SVCore::Kestrun::InitialiseCoreKestrun(m_saveData.get(), m_useStats.get(), {}, &m_coreUI);
        SVCore::Kestrun::InitialiseGameSettingsKestrun(m_settings.get());
    }
    // Raises `send` as if it happened `msAgo` milliseconds before now.
    void Ago(int64_t msAgo, void (*send)(const std::string&), const std::string& location) {
        const int64_t now = m_now;
        // The clock goes back only while the event is sent. With msAgo 5000 the ad counts as shown
        // at 1799999995000, then the clock returns to 1800000000000.
        m_now = now - msAgo;
        send(location);
        m_now = now;
    }
};

// Delays and pauses are in milliseconds, time since start in seconds: 119.0 falls short of 120000,
// 121.0 passes. Equality refuses, as 30.0 against 30000 shows, and an age of 10000 against a pause
// of 10000; 10001 passes.
TEST_F(CheckCanShowTest, TheTimeGatesAreStrictAndCombined) {
    struct Case {
        const char* what;
        int boots;
        double secondsSinceStart;
        int64_t startDelay, firstBootDelay, rewardCooldown, globalCooldown;
        std::optional<int64_t> rewardMsAgo, interstitialMsAgo;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"first boot, before the first-boot delay", 1, 119.0, 30000, 120000, 0, 0, {}, {}, false},
        {"first boot, after the first-boot delay", 1, 121.0, 30000, 120000, 0, 0, {}, {}, true},
        {"later boot, after the start delay", 2, 31.0, 30000, 120000, 0, 0, {}, {}, true},
        {"later boot, before the start delay", 2, 29.0, 30000, 120000, 0, 0, {}, {}, false},
        {"exactly the start delay", 2, 30.0, 30000, 120000, 0, 0, {}, {}, false},
        {"nothing recorded yet passes both pauses", 2, 31.0, 30000, 0, 600000, 600000, {}, {}, true},
        {"inside the reward pause", 2, 31.0, 0, 0, 10000, 0, 5000, {}, false},
        {"exactly the reward pause", 2, 31.0, 0, 0, 10000, 0, 10000, {}, false},
        {"after the reward pause", 2, 31.0, 0, 0, 10000, 0, 10001, {}, true},
        {"inside the global pause", 2, 31.0, 0, 0, 0, 10000, {}, 5000, false},
        {"after the global pause", 2, 31.0, 0, 0, 0, 10000, {}, 10001, true},
    };
    for (const auto& c : cases) {
        // The framework has already run SetUp once, so a row tears down first. This takes the boot
        // count back to 1 and replaces the ad settings the last row changed.
        TearDown();
        SetUp();
        if (c.boots == 2) BootAgain();
        ASSERT_EQ(m_useStats->GetNumberOfBoots(), c.boots) << c.what;
        Ads().interstitialStartDelay = c.startDelay;
        Ads().firstTimeInterstitialStartDelay = c.firstBootDelay;
        Ads().rewardAdInterstitialCooldown = c.rewardCooldown;
        Ads().interstitialGlobalCoolDown = c.globalCooldown;
        SVAds::AdsCheckCanShow rules;
        if (c.rewardMsAgo) Ago(*c.rewardMsAgo, &SVAds::AdEvents::SendRewardAdShownEvent, "bribe");
        if (c.interstitialMsAgo) Ago(*c.interstitialMsAgo, &SVAds::AdEvents::SendInterstitialAdShownEvent, LOCATION);
        // m_now stays where it is, so an ad shown exactly 10000 ms ago is still exactly that old
        // when the rules are asked.
        driver.AdvanceRealTime(c.secondsSinceStart);
        EXPECT_EQ(rules.CanShowAnyInterstitial(), c.expected) << c.what;
    }
}

// The pause grows only when handling is on and the player has answered no: 10000 * 1.5 = 15000. A
// missing answer is not a refusal.
TEST_F(CheckCanShowTest, RefusedConsentLengthensTheGlobalPause) {
    struct Case {
        const char* what;
        bool enabled, answered, given;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"answered and refused", true, true, false, 15000},
        {"given", true, true, true, 10000},
        {"not answered", true, false, false, 10000},
        {"consent handling off", false, true, false, 10000},
    };
    for (const auto& c : cases) {
        Ads().interstitialGlobalCoolDown = 10000;
        Document().gdpr = std::make_shared<GS::GDPR>();
        Document().gdpr->enabled = c.enabled;
        Document().gdpr->interstitialGlobalCoolDownNoConsentMultiplier = 1.5f;
        FakeConsent consent;
        consent.answered = c.answered;
        consent.given = c.given;
        SVAds::AdsCheckCanShow rules;
        rules.SetGDPRManager(&consent);
        EXPECT_EQ(rules.GetInterstitialGlobalCoolDown(), c.expected) << c.what;
        // An age of 12000 lies between the two possible pauses: it is past 10000 but still inside
        // 15000.
        Ago(12000, &SVAds::AdEvents::SendInterstitialAdShownEvent, LOCATION);
        driver.AdvanceRealTime(1.0);
        EXPECT_EQ(rules.CanShowAnyInterstitial(), c.expected < 12000) << c.what;
        SVAds::AdsCheckCanShow::ResetTimes();
    }
}

// The first rule with exactly this location decides, and without one the answer is no. The pause
// counts from the last interstitial at the same location.
TEST_F(CheckCanShowTest, TheLocationRulesDecideAfterTheGates) {
    auto rule = [](const char* location, bool canShow, int64_t cooldown) {
        auto r = std::make_shared<GS::InterstitialLocation>();
        r->location = location;
        r->canShow = canShow;
        r->cooldown = cooldown;
        return r;
    };
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<GS::InterstitialLocation>> rules;
        std::optional<int64_t> shownHereMsAgo;
        bool crossPromotionJustShown;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"listed, never shown", {rule(LOCATION, true, 60000)}, {}, false, true},
        {"not listed", {rule("level_complete", true, 0)}, {}, false, false},
        {"listed with canShow false", {rule(LOCATION, false, 0)}, {}, false, false},
        {"an empty list", {}, {}, false, false},
        {"the first rule of a location counts", {rule(LOCATION, false, 0), rule(LOCATION, true, 0)}, {}, false, false},
        {"inside the location's pause", {rule(LOCATION, true, 60000)}, 30000, false, false},
        {"after the location's pause", {rule(LOCATION, true, 60000)}, 60001, false, true},
        {"location names are case-sensitive", {rule("Level_Failed", true, 0)}, {}, false, false},
        // A cross-promotion interstitial records its own location name only.
        {"a cross-promotion leaves the location's pause", {rule(LOCATION, true, 60000)}, {}, true, true},
    };
    for (const auto& c : cases) {
        Ads().interstitialLocationSettings = c.rules;
        SVAds::AdsCheckCanShow rules;
        if (c.shownHereMsAgo) Ago(*c.shownHereMsAgo, &SVAds::AdEvents::SendInterstitialAdShownEvent, LOCATION);
        if (c.crossPromotionJustShown) Ago(1, &SVAds::AdEvents::SendCrossPromotionAdShownEvent, "xpromo_interstitial");
        driver.AdvanceRealTime(1.0);
        EXPECT_EQ(rules.CanShowInterstitialAtLocation(LOCATION), c.expected) << c.what;
        // Without this, a row that shows no ad would inherit the time recorded by the row before.
        SVAds::AdsCheckCanShow::ResetTimes();
    }
    Ads().interstitialLocationSettings = std::nullopt;
    EXPECT_FALSE(SVAds::AdsCheckCanShow().CanShowInterstitialAtLocation(LOCATION));
    // This comes last because Ads() dereferences adSettings and cannot be used once it is null.
    Document().adSettings = nullptr;
    EXPECT_FALSE(SVAds::AdsCheckCanShow().CanShowAnyInterstitial());
}

}  // namespace
