#pragma once
// Fixture of the ads tests: the real save data and use statistics on the
// test's store, a settings manager over a document the test shapes, analytics
// to recording doubles, a core canvas for the reward-ad blocker, the wall
// clock injected (NowMillis), and the ad manager on an "AdsManager" object
// with its AdsInterface, over the mediation service's stand-in. The stand-in's
// callbacks arrive as frames run (driver.RunFor). Every ad event is counted,
// so a test can check that each AdStartedShow was ended.

#include <memory>
#include <string>
#include <vector>

#include "ads/manager/ads_interface.h"
#include "ads/manager/ads_manager.h"
#include "core/events/ad_events.h"
#include "core/facade/kestrun.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/runtime.h"
#include "platform/clock.h"
#include "platform/services/ad_mediation_service.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_manager.h"
#include "settings/manager/settings_sources.h"
#include "settings/sections/ads/ad_placement_provider_waterfall.h"
#include "settings/sections/ads/ad_settings.h"
#include "settings/sections/ads/interstitial_location.h"
#include "settings/sections/ads/reward_ad_blocker_settings.h"
#include "settings/sections/analytics/gdpr.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace AdsTest {

namespace GS = SVGameSettings::GameSettings;
using Service = Platform::AdMediationService;
using VideoResult = SVAds::AdsManager::VideoResult;

class PackagedDocument : public GS::GameSettingsManager::IDelegate {
public:
    std::shared_ptr<GS::GameSettings> document = std::make_shared<GS::GameSettings>();
    std::shared_ptr<GS::GameSettings> GetGameSettings() override { return document; }
};

// A consent module with a verdict the test sets.
class FakeConsent : public SVCore::IGDPRManager {
public:
    void CheckGPDR() override {}
    void DoOnApplicationPause(bool) override {}
    bool HasGivenConsent() const override { return given; }
    bool HasAnsweredGDPR() const override { return answered; }
    bool CanTrack() const override { return canTrack; }
    bool given = false;
    bool answered = false;
    bool canTrack = false;
};

// A cross-promotion display whose answers the test sets.
class FakeCrossPromotion : public SVAds::ICrossPromotionInterstitialDisplay {
public:
    bool CanShowCrossPromotionInterstitial() override { return canShow; }
    bool IsCrossPromotionCoolingDown() override { return coolingDown; }
    bool ShowCrossPromotionInterstitial(std::function<void()> onFinish, const std::string&) override {
        ++showAsked;
        if (shows) pending = std::move(onFinish);
        return shows;
    }
    void OtherInsterstitialShown() override { ++otherShown; }
    bool canShow = false;
    bool coolingDown = false;
    bool shows = false;
    int showAsked = 0;
    int otherShown = 0;
    std::function<void()> pending;
};

inline constexpr const char* APP_KEY = "0a1b2c3d";
inline constexpr const char* LOCATION = "level_failed";

class AdsTestBase : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        m_events.clear();
        m_router.events.clear();
        m_records.sent.clear();
        m_records.open.clear();
        m_interface = nullptr;
        m_manager = nullptr;
        Platform::Clock::SetNowSource([this] { return m_now; });
        m_saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m_saveData->Initialise(nullptr);
        m_useStats = std::make_unique<SVCore::Stats::UseStatsManager>();
        m_useStats->Initialise(*m_saveData);
        Engine::GameObject* canvasObject = Engine::GameObject::Create("CoreCanvas");
        auto* canvas = canvasObject->AddComponent<Engine::Canvas>();
        auto* canvasInterface = canvasObject->AddComponent<SVCore::UI::CoreUIInterface>();
        canvasInterface->SetCanvas(canvas);
        m_coreUI.Initialise(canvasInterface);
        SVCore::Kestrun::InitialiseCoreKestrun(m_saveData.get(), m_useStats.get(), {}, &m_coreUI);
        m_settings = std::make_unique<GS::GameSettingsManager>();
        m_settings->Initialise(&m_packaged);
        GS::SettingsSources::Install(m_settings.get());
        SVCore::Kestrun::InitialiseGameSettingsKestrun(m_settings.get());
        SVCore::Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_records);
        ShapeDocument();
        SubscribeCounters();
    }
    void TearDown() override {
        SVCore::Kestrun::ResetInstance();
        Engine::Runtime::Reset();
        m_settings.reset();
        m_useStats.reset();
        m_saveData.reset();
        ServiceTest::TearDown();
    }

    // Interstitials at LOCATION and "level_complete" at once, every provider the adapter.
    void ShapeDocument() {
        auto ads = std::make_shared<GS::AdSettings>();
        for (const char* where : {LOCATION, "level_complete"}) {
            auto rule = std::make_shared<GS::InterstitialLocation>();
            rule->location = where;
            rule->canShow = true;
            rule->cooldown = 0;
            if (!ads->interstitialLocationSettings) ads->interstitialLocationSettings.emplace();
            ads->interstitialLocationSettings->push_back(rule);
        }
        Document().adSettings = ads;
        auto waterfall = std::make_shared<GS::AdPlacementProviderWaterfall>();
        waterfall->interstitial = waterfall->reward = waterfall->banner = waterfall->playable =
            std::vector<std::string>{"IronSource"};
        Document().adPlacementProviderWaterfall = waterfall;
    }
public:
    // The document the settings manager answers (a case may reshape it).
    GS::GameSettings& Document() { return *m_packaged.document; }
    GS::AdSettings& Ads() { return *Document().adSettings; }

protected:

    // The manager on its object, set up with an interface holding the key and a blocker template.
    SVAds::AdsManager* StartManager(const std::string& appKey = APP_KEY, bool withBlockerTemplate = true) {
        Engine::GameObject* config = Engine::GameObject::Create("Boot");
        m_interface = config->AddComponent<SVAds::AdsInterface>();
        m_interface->SetMediationAppKey(appKey);
        if (withBlockerTemplate)
            m_interface->SetRewardAdBlocker(Engine::Prefab::FromBuilder("RewardAdBlocker", [](Engine::GameObject& root) {
                root.AddComponent<SVCore::UI::RewardAdBlocker>();
            }));
        Engine::GameObject* go = Engine::GameObject::Create("AdsManager");
        m_manager = go->AddComponent<SVAds::AdsManager>();
        m_manager->Initialise(m_interface);
        SVCore::Kestrun::InitialiseAdsKestrun(m_manager);
        return m_manager;
    }
    // Loads the first interstitial, as the start-up sequence asks, and lets it arrive.
    void LoadFirstInterstitial() {
        m_manager->LoadInterstitial();
        driver.RunFor(1.0);
    }

    void SubscribeCounters() {
        SVAds::AdEvents::AdStartedShow.Subscribe([this] { m_events.push_back("AdStartedShow"); });
        SVAds::AdEvents::AdShown.Subscribe([this](const std::string& l) { m_events.push_back("AdShown(" + l + ")"); });
        SVAds::AdEvents::AdFailedShow.Subscribe([this] { m_events.push_back("AdFailedShow"); });
        SVAds::AdEvents::RewardAdShown.Subscribe(
            [this](const std::string& l) { m_events.push_back("RewardAdShown(" + l + ")"); });
        SVAds::AdEvents::RewardAdSkipped.Subscribe(
            [this](const std::string& l) { m_events.push_back("RewardAdSkipped(" + l + ")"); });
        SVAds::AdEvents::InterstitialAdShown.Subscribe(
            [this](const std::string& l) { m_events.push_back("InterstitialAdShown(" + l + ")"); });
    }
    // Every AdStartedShow is followed by an AdShown or AdFailedShow, and nothing is left open.
    void ExpectNoAdOpen(const std::string& what) {
        bool started = false;
        for (const auto& e : m_events) {
            if (e == "AdStartedShow") started = true;
            if (e == "AdFailedShow" || e.rfind("AdShown(", 0) == 0) started = false;
        }
        EXPECT_FALSE(started) << what;
        EXPECT_FALSE(m_manager->IsAnyAdOpen()) << what;
        EXPECT_FALSE(m_manager->AdStarted()) << what;
    }
    // The named analytics events sent so far called `name`.
    std::vector<TestSupport::RecordingAnalytics::Sent> Named(const std::string& name) const {
        std::vector<TestSupport::RecordingAnalytics::Sent> found;
        for (const auto& e : m_router.events)
            if (e.name == name) found.push_back(e);
        return found;
    }
    int CountCalls(const std::string& call) const {
        int n = 0;
        for (const auto& c : Service::Calls()) n += c == call;
        return n;
    }

    int64_t m_now = 1'800'000'000'000;
    PackagedDocument m_packaged;
    std::unique_ptr<SVCore::SaveData::SaveDataManager> m_saveData;
    std::unique_ptr<SVCore::Stats::UseStatsManager> m_useStats;
    SVCore::UI::CoreUI m_coreUI;
    std::unique_ptr<GS::GameSettingsManager> m_settings;
    TestSupport::RecordingAnalytics m_router;
    TestSupport::RecordingAnalyticsManager m_records;
    SVAds::AdsInterface* m_interface = nullptr;
    SVAds::AdsManager* m_manager = nullptr;
    std::vector<std::string> m_events;
};

}  // namespace AdsTest
