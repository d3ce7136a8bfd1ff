/*
 * Drives the core pop-ups, the reward ad blocker, the loading spinner and the safe-area canvas
 * frame by frame on a simulated clock. The fixture wires a CoreUIInterface, which holds the canvas
 * and the templates, into CoreUI, and CoreUI into the network manager; the Kestrun facade is then
 * set up over them. Most pop-up tests call the facade, look up what appeared by type, and step the
 * driver until callbacks and destruction have happened. Rule and timing sources, the time scale,
 * reachability and the device values are static state, so each test sets what it depends on before
 * it acts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core_component_types.h"
#include "core/device/device_settings_manager.h"
#include "core/facade/kestrun.h"
#include "core/localisation/text_manager.h"
#include "core/network/network_settings_manager.h"
#include "core/save_data/buckets/bucket_use_stats.h"
#include "core/save_data/save_data_manager.h"
#include "core/stats/use_stats_manager.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/widgets/loading_spinner_widget.h"
#include "core/ui/popups/pop_up_force_connection.h"
#include "core/ui/popups/pop_up_info.h"
#include "core/ui/widgets/reward_ad_blocker.h"
#include "core/ui/stelvo_canvas.h"
#include "core/events/core_events.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/rect_transform.h"
#include "platform/device/device_info.h"
#include "platform/device/native_plugins.h"
#include "platform/net/reachability.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

using namespace SVCore::UI;
using SVCore::Kestrun;
using SVCore::Network::ForceConnectionRule;
using SVCore::Network::NetworkSettingsManager;
using SVUserInterface::PopUpBase;

namespace {

// The body holds a text of its own, so a test can tell a kept body from a replaced one.
// SetBodyText hands the label to the pop-up, which is how BodyText() finds it later.
std::shared_ptr<const Engine::Prefab> InfoTemplate() {
    return Engine::Prefab::FromBuilder("PopUpInfo", [](Engine::GameObject& root) {
        auto* popup = root.AddComponent<PopUpInfo>();
        auto* body = Engine::GameObject::Create("Body", root.GetTransform())->AddComponent<Engine::Text>();
        body->SetText("Default text");
        popup->SetBodyText(body);
    });
}

// Just the component, with no labels or buttons: the tests that use it look only at when the
// pop-up appears and closes.
std::shared_ptr<const Engine::Prefab> ForceConnectionTemplate() {
    return Engine::Prefab::FromBuilder("PopUpForceConnection",
                                       [](Engine::GameObject& root) { root.AddComponent<PopUpForceConnection>(); });
}

// Builds the whole chain from templates to facade for each test. The facade receives plain
// pointers to the managers, so the fixture owns them and must keep them alive for as long as the
// facade is in use.
class CorePopUpsTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        OpenStore();
        // Each step is a quarter of a second, so RunFor(1.25) is five frames. The time tolerances
        // further down are chosen to be a little wider than one such frame.
        driver.SetFrameSeconds(0.25f);
        Engine::GameObject* go = Engine::GameObject::Create("CoreUIInterface");
        Engine::DontDestroyOnLoad(go);
        canvas = go->AddComponent<Engine::Canvas>();
        coreUIInterface = go->AddComponent<CoreUIInterface>();
        coreUIInterface->SetCanvas(canvas);
        coreUIInterface->SetInfoPopUp(InfoTemplate());
        coreUIInterface->SetForceConnectionPopUp(ForceConnectionTemplate());
        // The canvas and both templates are set before the interface is passed on, and CoreUI is
        // initialised before the network manager and the facade that take its address.
        coreUI.Initialise(coreUIInterface);
        saveData = std::make_unique<SVCore::SaveData::SaveDataManager>();
        // The use statistics are initialised from the save data, so the save data has to be ready
        // first.
        saveData->Initialise(nullptr);
        useStats = std::make_unique<SVCore::Stats::UseStatsManager>();
        useStats->Initialise(*saveData);  // one boot
        network.Initialise(&coreUI);
        Kestrun::InitialiseCoreKestrun(saveData.get(), useStats.get(), {}, &coreUI, {}, {}, &network);
        Kestrun::InitialiseAnalyticsKestrun(&analytics);
    }
    // Taken down in reverse: the facade goes first because it points at both managers, then the
    // statistics, then the save data they were initialised with. The base class comes last, as it
    // was set up first.
    void TearDown() override {
        Kestrun::ResetInstance();
        useStats.reset();
        saveData.reset();
        ServiceTest::TearDown();
    }
    // Writes through the facade, so it works only after SetUp has initialised it. The values
    // replace the counts that are there, including the one boot made in SetUp.
    void SetCounts(int32_t boots, int32_t sessions, int32_t plays) {
        using Keys = SVCore::SaveData::BucketUseStats;
        Kestrun::Core()->SetInt(Keys::BOOT_COUNT, boots);
        Kestrun::Core()->SetInt(Keys::SESSION_COUNT, sessions);
        Kestrun::Core()->SetInt(Keys::TOTAL_NUMBER_OF_PLAYS, plays);
    }

    // Owned by their game object, not by the fixture.
    Engine::Canvas* canvas = nullptr;
    CoreUIInterface* coreUIInterface = nullptr;
    CoreUI coreUI;
    NetworkSettingsManager network;
    std::unique_ptr<SVCore::SaveData::SaveDataManager> saveData;
    std::unique_ptr<SVCore::Stats::UseStatsManager> useStats;
    TestSupport::RecordingAnalytics analytics;
};

// An empty text keeps the template's body and any other text replaces it. The pop-up is also
// expected directly under the fixture's canvas.
TEST_F(CorePopUpsTest, InfoPopUpKeepsOrReplacesItsBody) {
    int closed = 0;
    Kestrun::Core()->ShowPopUpInfo([&] { ++closed; }, "");
    auto infos = Engine::FindObjectsOfType<PopUpInfo>();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->BodyText()->GetText(), "Default text");
    EXPECT_EQ(infos[0]->GetTransform()->Parent(), canvas->GetTransform());
    // With this bare template the callback has run by the time the call returns. The object itself
    // needs the following step to disappear, and without that step the next lookup would find two
    // pop-ups.
    infos[0]->OnClosedPopUpPressed();
    EXPECT_EQ(closed, 1);
    driver.Step();
    Kestrun::Core()->ShowPopUpInfo({}, "abc");
    infos = Engine::FindObjectsOfType<PopUpInfo>();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->BodyText()->GetText(), "abc");

    // Without a template: nothing shown, the callback never runs, and the
    // fault is logged once.
    coreUIInterface->SetInfoPopUp(nullptr);
    // Capturing starts after the template is removed, so the count covers just the two failing
    // calls.
    Engine::LogCapture log;
    Kestrun::Core()->ShowPopUpInfo([&] { ++closed; }, "x");
    Kestrun::Core()->ShowPopUpInfo([&] { ++closed; }, "");
    // The one found here is the "abc" pop-up, which is still open; neither failing call added
    // another.
    EXPECT_EQ(Engine::FindObjectsOfType<PopUpInfo>().size(), 1u);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no information pop-up template"));
}

TEST_F(CorePopUpsTest, ConnectionCheckNeedsEveryThresholdAndHoldsThePlayerUntilOnline) {
    // The rule is on and asks for 3 boots, 0 sessions and 5 plays, in the order SetCounts takes
    // them.
    NetworkSettingsManager::SetRuleSource([] { return std::optional<ForceConnectionRule>({true, 3, 0, 5}); });
    // Online: always allowed.
    SetCounts(3, 0, 5);
    EXPECT_TRUE(Kestrun::Core()->CheckForConnectionToPlay());
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    EXPECT_TRUE(Kestrun::Core()->IsAirplaneMode());
    // Offline, one count below its threshold is enough to let the player in: here 4 plays against
    // 5, and next 2 boots against 3, although the other counts are far above theirs.
    SetCounts(3, 0, 4);
    EXPECT_TRUE(Kestrun::Core()->CheckForConnectionToPlay());
    SetCounts(2, 9, 9);
    EXPECT_TRUE(Kestrun::Core()->CheckForConnectionToPlay());

    // Exactly on every threshold, so reaching a number counts as meeting it.
    SetCounts(3, 0, 5);
    int closed = 0;
    EXPECT_FALSE(Kestrun::Core()->CheckForConnectionToPlay([&] { ++closed; }));
    // A single event also shows that the three allowed checks before this one sent none.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "no_internet_connection");
    ASSERT_EQ(Engine::FindObjectsOfType<PopUpForceConnection>().size(), 1u);

    // Offline: it stays, and the back button does not close it.
    SVCore::Events::CoreEvents::SendSystemBackPressedEvent();
    driver.RunFor(3.0);
    EXPECT_EQ(closed, 0);
    // Time scale 0 stops its check.
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    // The connection is back, yet twelve frames at scale 0 must not close the pop-up: its check
    // runs on scaled time, unlike the timers of the reward ad blocker.
    Engine::Time::SetTimeScale(0.0f);
    driver.RunFor(3.0);
    EXPECT_EQ(closed, 0);
    Engine::Time::SetTimeScale(1.0f);
    // Five frames at normal speed are enough for the next check to notice the connection and run
    // the callback. One more step then removes the object.
    driver.RunFor(1.25);
    EXPECT_EQ(closed, 1);
    driver.Step();
    EXPECT_TRUE(Engine::FindObjectsOfType<PopUpForceConnection>().empty());
}

// The counts are high enough for any rule used here, so the player gets in because of the rule's
// state and not because of a threshold. The first check needs to run while no source is set, which
// is why the sources are installed only after it.
TEST_F(CorePopUpsTest, ConnectionCheckAllowsWithoutTheRule) {
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    SetCounts(9, 9, 9);
    EXPECT_TRUE(network.CheckCanPlay({}));  // no rule source
    NetworkSettingsManager::SetRuleSource([] { return std::optional<ForceConnectionRule>(); });
    EXPECT_TRUE(network.CheckCanPlay({}));  // no document or section
    NetworkSettingsManager::SetRuleSource([] { return std::optional<ForceConnectionRule>({false, 0, 0, 0}); });
    EXPECT_TRUE(network.CheckCanPlay({}));  // disabled
    EXPECT_TRUE(analytics.events.empty());
}

// A missing template is the scene's fault, not a reason to let the player in.
TEST_F(CorePopUpsTest, ConnectionCheckWithoutATemplateStillRefusesAndLogsOnce) {
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    SetCounts(9, 9, 9);
    // Thresholds of 0 are met by any count, so being offline is all this rule needs to refuse.
    NetworkSettingsManager::SetRuleSource([] { return std::optional<ForceConnectionRule>({true, 0, 0, 0}); });
    coreUIInterface->SetForceConnectionPopUp(nullptr);
    Engine::LogCapture log;
    int closed = 0;
    EXPECT_FALSE(network.CheckCanPlay([&] { ++closed; }));
    EXPECT_FALSE(network.CheckCanPlay({}));
    // A second manager without any CoreUI has nowhere to show a pop-up either. It must refuse in
    // the same way and keeps its own record of having logged.
    NetworkSettingsManager withoutCoreUI;
    withoutCoreUI.Initialise(nullptr);
    EXPECT_FALSE(withoutCoreUI.CheckCanPlay({}));
    // Every refusal sends its event, three in all, while the log has two entries: one for the two
    // calls on the fixture's manager and one for the second manager.
    EXPECT_EQ(analytics.events.size(), 3u);
    for (const auto& e : analytics.events) EXPECT_EQ(e.name, "no_internet_connection");
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2u) << "once per manager";
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no force-connection pop-up template"));
    EXPECT_TRUE(Engine::FindObjectsOfType<PopUpForceConnection>().empty());
    // Nothing was shown, so nothing can close: the callback handed to the first refusal stays
    // uncalled even as time passes.
    driver.RunFor(2.0);
    EXPECT_EQ(closed, 0);

    // Online again: allowed, nothing more logged.
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    EXPECT_TRUE(network.CheckCanPlay({}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2u);
}

// The packaged templates: texts of the run's language, the override over the
// packaged body, the close and retry buttons, the outro before the callback.
class PackagedCorePopUpsTest : public CorePopUpsTest {
protected:
    // The base fixture builds the interface with the plain templates, and this replaces them with
    // the packaged ones. The component types are registered before loading, because the prefabs
    // are built from them. The assertions stop a test early if a template did not load.
    void SetUp() override {
        CorePopUpsTest::SetUp();
        SVCore::RegisterCoreComponentTypes();  // the packaged templates' types
        coreUIInterface->SetInfoPopUp(Engine::Resources::LoadPrefab("Prefabs/Popups/PopUpInfo"));
        coreUIInterface->SetForceConnectionPopUp(Engine::Resources::LoadPrefab("Prefabs/Popups/PopUpForceConnection"));
        ASSERT_NE(coreUIInterface->GetInfoPopUp(), nullptr);
        ASSERT_NE(coreUIInterface->GetForceConnectionPopUp(), nullptr);
        // The language comes from the device settings.
        device = Engine::GameObject::Create("DeviceSettingsManager")->AddComponent<SVCore::DeviceSettingsManager>();
    }
    // The facade may still point at the text manager, so the base class resets the facade before
    // the text manager is destroyed.
    void TearDown() override {
        CorePopUpsTest::TearDown();
        text.reset();
    }
    // The facade anew, with the texts of the device language ("": no localisation module).
    void UseLanguage(const char* language) {
        // The facade is reset before the old text manager is released, since it was given a plain
        // pointer to it. Unlike the base set-up, the new facade also receives the device settings.
        Kestrun::ResetInstance();
        Kestrun::InitialiseCoreKestrun(saveData.get(), useStats.get(), device, &coreUI, {}, {}, &network);
        Kestrun::InitialiseAnalyticsKestrun(&analytics);
        text.reset();
        // An empty language leaves the facade without a text manager, so the templates keep the
        // texts they were packaged with.
        if (!*language) return;
        // Set before the text manager is initialised, so the code is in place when it picks its
        // language.
        Platform::DeviceLocation::SetLanguageCode(std::string(language));
        text = std::make_unique<SVLocalisation::Localisation::TextManager>();
        text->Initialise();
        Kestrun::InitialiseLocalisationKestrun(text.get());
    }
    // A missing path or label gives "?", which matches no expected text. A renamed element then
    // shows up as a failed comparison instead of a null dereference.
    static std::string TextAt(PopUpBase* popUp, const char* path) {
        Engine::Transform* t = popUp->GetTransform()->Find(path);
        auto* label = t ? t->GetGameObject()->GetComponent<Engine::Text>() : nullptr;
        return label ? label->GetText() : "?";
    }
    // Gives null when the path or the button is missing, so callers assert on the result before
    // pressing.
    static Engine::Button* ButtonAt(PopUpBase* popUp, const char* path) {
        Engine::Transform* t = popUp->GetTransform()->Find(path);
        return t ? t->GetGameObject()->GetComponent<Engine::Button>() : nullptr;
    }
    SVCore::DeviceSettingsManager* device = nullptr;
    std::unique_ptr<SVLocalisation::Localisation::TextManager> text;
};

TEST_F(PackagedCorePopUpsTest, TemplatesShowTheTextsOfTheRunsLanguage) {
    struct Case {
        const char* language;  // "": no localisation module, the template's own texts
        const char* title;
        const char* body;
        const char* button;
        const char* connectionBody;
        const char* retry;
    };
    // The last row repeats the English texts because those are the ones stored in the templates
    // themselves.
    const Case cases[] = {
        {"en", "No connection", "Please check your internet connection and try again.", "OK",
         "This game needs an internet connection. Please connect and try again.", "Retry"},
        {"fr", "Pas de connexion", "Vérifiez votre connexion internet puis réessayez.", "OK",
         "Ce jeu a besoin d'une connexion internet. Connectez-vous puis réessayez.", "Réessayer"},
        {"", "No connection", "Please check your internet connection and try again.", "OK",
         "This game needs an internet connection. Please connect and try again.", "Retry"},
    };
    // Set once for all rows: offline with zero thresholds, each pass gets its connection pop-up
    // whatever the counts are.
    NetworkSettingsManager::SetRuleSource([] { return std::optional<ForceConnectionRule>({true, 0, 0, 0}); });
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        UseLanguage(c.language);
        Kestrun::Core()->ShowPopUpInfo({}, "");
        EXPECT_FALSE(Kestrun::Core()->CheckForConnectionToPlay());
        const auto infos = Engine::FindObjectsOfType<PopUpInfo>();
        const auto holds = Engine::FindObjectsOfType<PopUpForceConnection>();
        ASSERT_EQ(infos.size(), 1u);
        ASSERT_EQ(holds.size(), 1u);
        EXPECT_EQ(TextAt(infos[0], "Panel/Title"), c.title);
        EXPECT_EQ(infos[0]->BodyText()->GetText(), c.body);
        EXPECT_EQ(TextAt(infos[0], "Panel/CloseButton/Label"), c.button);
        EXPECT_EQ(TextAt(holds[0], "Panel/Body"), c.connectionBody);
        EXPECT_EQ(TextAt(holds[0], "Panel/RetryButton/Label"), c.retry);
        // Both pop-ups are removed and a frame is run before the next language. Otherwise the next
        // pass would find two of each and stop at the size assertions.
        Engine::Destroy(infos[0]->GetGameObject());
        Engine::Destroy(holds[0]->GetGameObject());
        driver.Step();
    }
}

TEST_F(PackagedCorePopUpsTest, InfoOverrideReplacesThePackagedBodyAndTheCloseButtonClosesAfterTheOutro) {
    UseLanguage("en");
    int closed = 0;
    Kestrun::Core()->ShowPopUpInfo([&] { ++closed; }, "abc");
    const auto infos = Engine::FindObjectsOfType<PopUpInfo>();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0]->BodyText()->GetText(), "abc");
    Engine::Button* close = ButtonAt(infos[0], "Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    // Goes through the button's press and not through the pop-up's own method, so the wiring
    // inside the packaged template is tested as well.
    EXPECT_TRUE(close->Press());
    EXPECT_EQ(closed, 0) << "the outro plays first";
    // One second, four frames, leaves room for the outro. After it the callback has run once, the
    // object is gone and the count of active pop-ups is back to 0.
    driver.RunFor(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Engine::FindObjectsOfType<PopUpInfo>().empty());
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

// UseLanguage is not called, so the facade from the base set-up is used and the labels keep the
// template's texts; only the button and the connection matter here.
TEST_F(PackagedCorePopUpsTest, RetryButtonClosesTheConnectionPopUpOnlyOnceOnline) {
    NetworkSettingsManager::SetRuleSource([] { return std::optional<ForceConnectionRule>({true, 0, 0, 0}); });
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    int closed = 0;
    EXPECT_FALSE(Kestrun::Core()->CheckForConnectionToPlay([&] { ++closed; }));
    const auto holds = Engine::FindObjectsOfType<PopUpForceConnection>();
    ASSERT_EQ(holds.size(), 1u);
    Engine::Button* retry = ButtonAt(holds[0], "Panel/RetryButton");
    ASSERT_NE(retry, nullptr);
    // Offline, neither the retry button nor the back button may close the pop-up. The half second
    // gives a wrongly started close time to show.
    retry->Press();
    SVCore::Events::CoreEvents::SendSystemBackPressedEvent();
    driver.RunFor(0.5);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Engine::FindObjectsOfType<PopUpForceConnection>().size(), 1u);

    // Online: the press closes it, after its outro.
    Platform::Reachability::Set(Platform::NetworkReachability::ReachableViaWifi);
    retry->Press();
    // The wait covers the outro; the callback count must end at exactly one.
    driver.RunFor(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Engine::FindObjectsOfType<PopUpForceConnection>().empty());
}

// Notes when each request arrives, so tests can check both number and timing. It uses unscaled
// time because the blocker has to keep running while the time scale is 0.
class FakeAdsDelegate : public RewardAdBlocker::IDelegate {
public:
    void RetryRewardVideo() override { retries.push_back(Engine::Time::UnscaledTime()); }
    void KillRewardAdBlocker() override { kills.push_back(Engine::Time::UnscaledTime()); }
    std::vector<double> retries;
    std::vector<double> kills;
};

std::shared_ptr<const Engine::Prefab> BlockerTemplate() {
    return Engine::Prefab::FromBuilder("RewardAdBlocker",
                                       [](Engine::GameObject& root) { root.AddComponent<RewardAdBlocker>(); });
}

TEST_F(CorePopUpsTest, RewardAdBlockerRetriesFinishesAndAsksToBeKilledOnRealTime) {
    // The times are in milliseconds: with 5000 the last attempt falls at 5 s, and with 2000 the
    // retries are 2 s apart.
    RewardAdBlocker::SetTimingSource([] {
        return std::optional<std::optional<RewardAdBlockerTiming>>(RewardAdBlockerTiming{true, 5000, 500, 2000});
    });
    FakeAdsDelegate ads;
    // Every attempt fails at once: retries at 2 s and 4 s, a last one at 5 s, finished on its failure.
    {
        auto* blocker = PopUpBase::ShowPopup<RewardAdBlocker>(BlockerTemplate());
        ASSERT_NE(blocker, nullptr);
        blocker->Init(&ads);
        blocker->AdShowFailed();  // the attempt that opened it
        Engine::Time::SetTimeScale(0.0f);  // real time drives it, not game time
        // At most 24 frames, 6 s, so a blocker that never finishes fails the check below instead
        // of looping forever.
        for (int i = 0; i < 24 && !blocker->IsFinished(); ++i) {
            driver.Step();
            // From the first retry on, a failure is reported after every frame, even when no
            // attempt is running. The second retry is still expected at 4 s, so those extra
            // reports must not push it back.
            if (ads.retries.size() > 0 && blocker) blocker->AdShowFailed();
        }
        Engine::Time::SetTimeScale(1.0f);
        EXPECT_TRUE(blocker->IsFinished());
        ASSERT_EQ(ads.retries.size(), 3u);
        // The first retry is due 2 s after opening, so counting back from it gives the opening
        // time. The tolerance of 0.3 s is just over one frame.
        const double opened = ads.retries[0] - 2.0;
        EXPECT_NEAR(ads.retries[1] - opened, 4.0, 0.3);
        EXPECT_NEAR(ads.retries[2] - opened, 5.0, 0.3);
        // An attempt that reports its failure lets the blocker finish by itself, with no kill
        // request.
        EXPECT_TRUE(ads.kills.empty());
        Engine::Destroy(blocker->GetGameObject());
        driver.Step();
    }
    // The last attempt never answers: the kill request comes 1 s later (the floor), every frame after.
    ads.retries.clear();
    auto* blocker = PopUpBase::ShowPopup<RewardAdBlocker>(BlockerTemplate());
    blocker->Init(&ads);
    // AdShowFailed is not called for this blocker, so its opening attempt counts as running
    // throughout.
    const double start = Engine::Time::UnscaledTime();
    driver.RunFor(5.0);  // the opening attempt never answered: no retries, pending finish at 5 s
    EXPECT_TRUE(ads.retries.empty());
    EXPECT_TRUE(ads.kills.empty());
    // Takes the clock to 6.25 s, one frame past the expected first request at 5 + 1 = 6 s.
    driver.RunFor(1.25);
    ASSERT_FALSE(ads.kills.empty());
    EXPECT_NEAR(ads.kills.front() - start, 6.0, 0.3);
    const std::size_t kills = ads.kills.size();
    // One frame adds exactly one request: the blocker keeps asking until it is removed.
    driver.Step();
    EXPECT_EQ(ads.kills.size(), kills + 1);
}

TEST_F(CorePopUpsTest, RetryDueDuringAnAttemptIsMadeWhenItFails) {
    // The end lies at 60 s, well beyond the roughly 15 s this test runs, so only the retry
    // interval of 2 s is at work.
    RewardAdBlocker::SetTimingSource([] {
        return std::optional<std::optional<RewardAdBlockerTiming>>(RewardAdBlockerTiming{true, 60000, 500, 2000});
    });
    FakeAdsDelegate ads;
    auto* blocker = PopUpBase::ShowPopup<RewardAdBlocker>(BlockerTemplate());
    blocker->Init(&ads);
    driver.RunFor(3.0);  // due at 2 s, but the opening attempt is in flight
    EXPECT_TRUE(ads.retries.empty());
    // The overdue retry is made inside this call, with no frame in between. The next failure
    // belongs to that retry and starts a new wait of 2 s.
    blocker->AdShowFailed();
    ASSERT_EQ(ads.retries.size(), 1u);
    blocker->AdShowFailed();
    // 1.75 s is still short of the interval; the next half second brings it to 2.25 s and past it.
    driver.RunFor(1.75);
    EXPECT_EQ(ads.retries.size(), 1u);  // the retry timer restarted at the failure
    driver.RunFor(0.5);
    EXPECT_EQ(ads.retries.size(), 2u);
    // Without settings the blocker does not time.
    RewardAdBlocker::SetTimingSource(nullptr);
    driver.RunFor(10.0);
    EXPECT_EQ(ads.retries.size(), 2u);
}

// Visibility follows a count, not the latest call: two requests and one removal leave one
// outstanding, so the spinner and its extra object stay on. A removal with nothing outstanding
// leaves the count at 0, so a later request would still show the spinner.
TEST_F(CorePopUpsTest, SpinnerShowsWhileRequestsAreOutstanding) {
    Engine::GameObject* go = Engine::GameObject::Create("Spinner");
    Engine::GameObject* extra = Engine::GameObject::Create("Extra");
    auto* spinner = go->AddComponent<LoadingSpinnerWidget>();
    spinner->SetTurnOnObjects({Engine::Ref<Engine::GameObject>(extra)});
    EXPECT_FALSE(go->ActiveSelf());
    spinner->AddRequest();
    spinner->AddRequest();
    spinner->RemoveRequest();
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_TRUE(extra->ActiveSelf());
    spinner->RemoveRequest();
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_FALSE(extra->ActiveSelf());
    spinner->RemoveRequest();
    EXPECT_EQ(spinner->PendingRequests(), 0);
}

TEST_F(CorePopUpsTest, SafeAreaInsetsTheCanvasRectangle) {
    // 2000 pixels of screen map to 1000 canvas units, half a unit per pixel. The safe area starts
    // 100 pixels up, which gives a bottom offset of 50, and ends at 1950, which leaves 50 pixels
    // and a top offset of -25.
    Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    Platform::DeviceInfo::SetSafeArea({0.0f, 100.0f, 1000.0f, 1850.0f});
    Engine::GameObject* root = Engine::GameObject::Create("SafeCanvas");
    auto* safeCanvas = root->AddComponent<Engine::Canvas>();
    safeCanvas->SetRectSize(Engine::Vector2(500.0f, 1000.0f));
    Engine::GameObject* content = Engine::GameObject::Create("Content", root->GetTransform());
    auto* rect = content->AddComponent<Engine::RectTransform>();
    auto* inner = content->AddComponent<Engine::Canvas>();  // a nested canvas laid out in the root's rectangle
    auto* stelvo = content->AddComponent<StelvoCanvas>();
    // Stretched over the whole parent with no size difference, the rectangle starts with zero
    // offsets, so whatever is read later comes from the safe area.
    rect->SetAnchorMin(Engine::Vector2(0.0f));
    rect->SetAnchorMax(Engine::Vector2(1.0f));
    rect->SetSizeDelta(Engine::Vector2(0.0f));
    stelvo->SetCanvas(inner);
    driver.Step();
    EXPECT_FLOAT_EQ(rect->OffsetMin().y, 50.0f);
    EXPECT_FLOAT_EQ(rect->OffsetMax().y, -25.0f);
    Platform::DeviceInfo::Reset();
}

// A pop-up added under the canvas (or taken from it) lays the safe area out again.
TEST_F(CorePopUpsTest, SafeAreaFollowsTheCanvasHierarchy) {
    Platform::DeviceInfo::SetScreen(1000, 2000, 400.0f);
    Platform::DeviceInfo::SetSafeArea({0.0f, 100.0f, 1000.0f, 1850.0f});
    Engine::GameObject* root = Engine::GameObject::Create("SafeCanvas");
    root->AddComponent<Engine::Canvas>()->SetRectSize(Engine::Vector2(500.0f, 1000.0f));
    Engine::GameObject* content = Engine::GameObject::Create("Content", root->GetTransform());
    auto* rect = content->AddComponent<Engine::RectTransform>();
    auto* inner = content->AddComponent<Engine::Canvas>();
    auto* stelvo = content->AddComponent<StelvoCanvas>();
    rect->SetAnchorMin(Engine::Vector2(0.0f));
    rect->SetAnchorMax(Engine::Vector2(1.0f));
    rect->SetSizeDelta(Engine::Vector2(0.0f));
    stelvo->SetCanvas(inner);
    // The first layout, with offsets of 50 and -25, leaves a rectangle 925 units high. The later
    // insets are measured against that height.
    driver.Step();
    ASSERT_FLOAT_EQ(rect->OffsetMin().y, 50.0f);
    // A bottom inset of a tenth of the screen: about a tenth of the (inset) rectangle.
    Platform::DeviceInfo::SetSafeArea({0.0f, 200.0f, 1000.0f, 1700.0f});
    // Adding the child triggers the layout at once, so the new safe area is set before it and no
    // step is needed. A tenth of 925 is about 92 at the bottom and a twentieth about 46 at the
    // top, hence bounds of 80 and -40 instead of exact values.
    Engine::GameObject* popUp = Engine::GameObject::Create("PopUp", content->GetTransform());
    EXPECT_GT(rect->OffsetMin().y, 80.0f);
    EXPECT_LT(rect->OffsetMax().y, -40.0f);
    // Back to a twentieth, once the pop-up is gone.
    Platform::DeviceInfo::SetSafeArea({0.0f, 100.0f, 1000.0f, 1850.0f});
    Engine::Destroy(popUp);
    // Destruction takes effect with the frame, and with it the new layout. The rectangle is about
    // 861 units high by then, so a twentieth is about 43, below the bound of 55.
    driver.Step();
    EXPECT_LT(rect->OffsetMin().y, 55.0f);
    Platform::DeviceInfo::Reset();
}

}  // namespace
