// The game's static facade over real core modules (save data on a real store,
// the core UI with its information pop-up, localisation from the packaged
// texts, audio channels from a mixer) and recording doubles of the modules
// of higher layers.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/analytics/reward_ad_offered_schema.h"
#include "core/audio/audio_interface.h"
#include "core/audio/audio_manager.h"
#include "core/facade/kestrun.h"
#include "core/localisation/text_manager.h"
#include "core/network/network_settings_manager.h"
#include "core/save_data/buckets/bucket_use_stats.h"
#include "core/save_data/save_data_manager.h"
#include "core/ui/core_ui.h"
#include "core/ui/core_ui_interface.h"
#include "core/ui/popups/pop_up_force_connection.h"
#include "core/ui/popups/pop_up_info.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "platform/net/reachability.h"
#include "settings/facade/stelvo.h"
#include "settings/service_layer.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Kestrun;
using SVCore::UI::PopUpInfo;
using VideoResult = Stelvo::VideoResult;
using Keys = SVCore::SaveData::BucketUseStats;

constexpr const char* DEFAULT_INFO_TEXT = "Default text";

// Brings up the core UI, save data, network settings and localisation before each test, but leaves
// ads, analytics, market and rating out until a test calls RegisterServices. That split lets one
// test check the facade both before and after those modules exist.
class StelvoTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The interface gets its canvas and pop-up template before m_coreUI takes it, and each
        // core module is initialised before Kestrun is given its address.
        Engine::GameObject* go = Engine::GameObject::Create("CoreUIInterface");
        auto* canvas = go->AddComponent<Engine::Canvas>();
        auto* coreUIInterface = go->AddComponent<SVCore::UI::CoreUIInterface>();
        coreUIInterface->SetCanvas(canvas);
        coreUIInterface->SetInfoPopUp(Engine::Prefab::FromBuilder("PopUpInfo", [](Engine::GameObject& root) {
            auto* popup = root.AddComponent<PopUpInfo>();
            auto* body = Engine::GameObject::Create("Body", root.GetTransform())->AddComponent<Engine::Text>();
            // The template's own text marks a pop-up that was opened without a message, so tests
            // can tell it from one given a text by the facade.
            body->SetText(DEFAULT_INFO_TEXT);
            popup->SetBodyText(body);
        }));
        m_coreUI.Initialise(coreUIInterface);
        m_saveData.Initialise(nullptr);
        m_network.Initialise(&m_coreUI);
        Kestrun::InitialiseCoreKestrun(&m_saveData, nullptr, {}, &m_coreUI, {}, {}, &m_network);
        m_texts.Initialise();
        Kestrun::InitialiseLocalisationKestrun(&m_texts);
    }

    // The modules of the higher layers, as the start-up sequence registers them.
    void RegisterServices() {
        Kestrun::InitialiseAdsKestrun(&m_ads);
        Kestrun::InitialiseAnalyticsKestrun(&m_router, &m_records);
        Kestrun::InitialiseMarketKestrun(&m_market);
        Kestrun::InitialiseRatingKestrun(&m_ratings);
    }

    // The texts of the information pop-ups open now, in order; then closes them.
    std::vector<std::string> TakeInfoPopUps() {
        std::vector<std::string> texts;
        for (PopUpInfo* info : Engine::FindObjectsOfType<PopUpInfo>()) {
            // A closing pop-up can still be found among the live objects; skipping it keeps a text
            // from being reported twice.
            if (info->IsClosing()) continue;
            texts.push_back(info->BodyText()->GetText());
            info->Close();
        }
        driver.Step();
        return texts;
    }

    SVCore::UI::CoreUI m_coreUI;
    SVCore::SaveData::SaveDataManager m_saveData;
    SVCore::Network::NetworkSettingsManager m_network;
    SVLocalisation::Localisation::TextManager m_texts;
    TestSupport::FakeAds m_ads;
    TestSupport::RecordingAnalytics m_router;
    TestSupport::RecordingAnalyticsManager m_records;
    TestSupport::RecordingMarket m_market;
    TestSupport::RecordingRatings m_ratings;
};

// Offline, the facade answers by itself: it opens the default pop-up and runs fail before
// ShowRewardAd returns, without reaching m_ads.
TEST_F(StelvoTest, OfflineRewardAdShowsTheDefaultInfoAndFailsAtOnce) {
    RegisterServices();
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    int success = 0, fail = 0;
    Stelvo::ShowRewardAd("bribe", [&] { ++success; }, [&] { ++fail; });
    EXPECT_EQ(fail, 1);
    EXPECT_TRUE(m_ads.calls.empty()) << "the ads module is never asked";
    EXPECT_FALSE(m_ads.pendingReward);
    EXPECT_EQ(TakeInfoPopUps(), std::vector<std::string>{DEFAULT_INFO_TEXT});
    // The counters carry over from the first call, so fail staying at 1 shows that a request
    // without a fail callback still opens the pop-up and runs nothing else.
    Stelvo::ShowRewardAd("bribe", [&] { ++success; });  // no fail given
    EXPECT_EQ(TakeInfoPopUps(), std::vector<std::string>{DEFAULT_INFO_TEXT});
    EXPECT_EQ(success, 0);
    EXPECT_EQ(fail, 1);
}

// Online, fail runs at the request itself, whatever the outcome turns out to be. For Finished both
// callbacks therefore run once: fail goes to 1 when the ad is asked for, then success goes to 1
// when FinishRewardAd reports the result.
TEST_F(StelvoTest, OnlineRewardAdFailsOnceAtTheRequestAndAnswersEachOutcome) {
    RegisterServices();
    struct Case {
        VideoResult result;
        int success;
        std::vector<std::string> infoTexts;
    };
    // Failed gives a message of its own, FailedNoInternet shows the template text, and Skipped
    // opens nothing. The value 9 made by a cast must end as quietly as Skipped, with no success
    // and no pop-up.
    const std::vector<Case> cases = {
        {VideoResult::Failed, 0, {"No video available right now. Please try again later."}},
        {VideoResult::FailedNoInternet, 0, {DEFAULT_INFO_TEXT}},
        {VideoResult::Skipped, 0, {}},
        {VideoResult::Finished, 1, {}},
        {static_cast<VideoResult>(9), 0, {}},
    };
    for (const Case& c : cases) {
        const int at = static_cast<int>(c.result);
        int success = 0, fail = 0;
        m_ads.calls.clear();
        Stelvo::ShowRewardAd("taser", [&] { ++success; }, [&] { ++fail; });
        EXPECT_EQ(m_ads.calls, std::vector<std::string>{"ShowUserRequestedAd(taser)"}) << at;
        EXPECT_EQ(fail, 1) << "fail runs before the request returns, outcome " << at;
        EXPECT_EQ(success, 0) << at;
        m_ads.FinishRewardAd(c.result);
        EXPECT_EQ(fail, 1) << "no outcome runs fail again, outcome " << at;
        EXPECT_EQ(success, c.success) << at;
        EXPECT_EQ(TakeInfoPopUps(), c.infoTexts) << at;
    }
}

// Only the core modules are registered here. A missing ads module counts as a failed reward
// request, while an interstitial request drops its callback, so finished stays 0.
TEST_F(StelvoTest, WithoutTheAdsModuleOnlyFailRuns) {
    int success = 0, fail = 0, finished = 0;
    Stelvo::ShowRewardAd("bribe", [&] { ++success; }, [&] { ++fail; });
    Stelvo::ShowInterstitialAd("level_failed", [&] { ++finished; });
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(TakeInfoPopUps().empty());
}

TEST_F(StelvoTest, IncrementAndSetIntWrapsAndKeepsSubKeysApart) {
    struct Case {
        const char* what;
        std::optional<int32_t> stored;
        const char* subKey;
        int32_t increment;
        int32_t expected;
    };
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    // Overflow has to wrap as 32-bit two's complement does: 2147483647 plus 1 gives -2147483648,
    // and -2147483648 minus 1 gives 2147483647.
    const std::vector<Case> cases = {
        {"never written, default increment", std::nullopt, "", 1, 1},
        {"5 on a stored 2", 2, "", 5, 7},
        {"negative", -3, "", -4, -7},
        {"past the largest wraps", max, "", 1, min},
        {"below the smallest wraps", min, "", -1, max},
        {"a sub-key of its own", std::nullopt, "world_2", 3, 3},
    };
    for (const Case& c : cases) {
        // Both keys are removed first, since the rows share one store and a value left by an
        // earlier row would change the sum.
        m_saveData.DeleteKeyInternal(Keys::TOTAL_NUMBER_OF_PLAYS, "");
        m_saveData.DeleteKeyInternal(Keys::TOTAL_NUMBER_OF_PLAYS, "world_2");
        if (c.stored) Stelvo::SetInt(Keys::TOTAL_NUMBER_OF_PLAYS, *c.stored, c.subKey);
        // Rows with an increment of 1 leave the argument out, so the default value is tested as
        // well; the others pass theirs.
        const int32_t answered = c.increment == 1 ? Stelvo::IncrementAndSetInt(Keys::TOTAL_NUMBER_OF_PLAYS, c.subKey)
                                                  : Stelvo::IncrementAndSetInt(Keys::TOTAL_NUMBER_OF_PLAYS, c.subKey,
                                                                               c.increment);
        EXPECT_EQ(answered, c.expected) << c.what;
        EXPECT_EQ(Stelvo::GetInt(Keys::TOTAL_NUMBER_OF_PLAYS, -99, c.subKey), c.expected) << c.what;
        if (std::string(c.subKey) != "") {
            EXPECT_EQ(Stelvo::GetInt(Keys::TOTAL_NUMBER_OF_PLAYS, -99), -99) << "the key without sub-key is untouched";
        }
    }
    // Saved and flushed: a new run over the store reads it.
    Stelvo::Save();
    Restart();
    // A second manager is used so that the 3 cannot come from the memory of m_saveData. It is the
    // result of the last row, 0 plus 3 under world_2, which no later row deletes.
    SVCore::SaveData::SaveDataManager again;
    again.Initialise(nullptr);
    EXPECT_EQ(again.GetIntInternal(Keys::TOTAL_NUMBER_OF_PLAYS, "world_2", 0), 3);
}

TEST_F(StelvoTest, StoreQuestionsAndOffers) {
    EXPECT_TRUE(Stelvo::ShowIAPS()) << "no store at all";
    EXPECT_FALSE(Stelvo::HasPurchasedNoAds());
    RegisterServices();
    m_market.noAds = true;
    EXPECT_TRUE(Stelvo::ShowIAPS());
    EXPECT_TRUE(Stelvo::HasPurchasedNoAds());
    Stelvo::TryToShowSpecialOfferAtLocation("level_complete");
    // Of the two questions asked after registration only HasPurchasedNoAds is recorded, although
    // noAds is already true when ShowIAPS is called. The true in the offer entry is supplied by
    // the facade, as the test passes just the location.
    EXPECT_EQ(m_market.calls,
              (std::vector<std::string>{"HasPurchasedNoAds", "TryToShowSpecialOfferAtLocation(level_complete,true)"}))
        << "ShowIAPS never asks the store; offers always go over other pop-ups";
}

TEST_F(StelvoTest, RewardAdOfferedCountGrowsOnTheOpenRecord) {
    // This call comes before the manager exists and must not be made up for later: the count ends
    // at 2, not 3.
    Stelvo::IncreaseRewardAdOfferedCount();  // no record manager yet: nothing
    RegisterServices();
    Stelvo::IncreaseRewardAdOfferedCount();
    Stelvo::IncreaseRewardAdOfferedCount();
    // Joins the record the two calls worked on; a count of 2 shows that they shared one record
    // instead of opening one each.
    auto open = Kestrun::Analytics()->GetOrJoinEvent<SVAnalytics::RewardAdOfferedSchema>();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->OfferedCount(), 2);
    EXPECT_TRUE(m_records.sent.empty()) << "the record stays open";
    Kestrun::Analytics()->CloseEvent<SVAnalytics::RewardAdOfferedSchema>();
    ASSERT_EQ(m_records.sent.size(), 1u);
    EXPECT_EQ(*m_records.sent[0].data.Find("app_ad_value"), SVCore::Utils::JsonValue(int32_t{2}));
    EXPECT_EQ(m_records.sent[0].data.Find("event_join_id"), nullptr);
}

TEST_F(StelvoTest, LocalisedTextIsFormattedOverItsArguments) {
    struct Case {
        std::string answered;
        const char* expected;
    };
    // The answers are computed while the list is built; the loop only compares. Surplus arguments
    // are ignored, as 1, 2, 3 gives "Heist 1/2". The value -9000000000 does not fit 32 bits, so it
    // would come out changed if the argument were narrowed.
    const std::vector<Case> cases = {
        {Stelvo::GetLocalisedText("LevelComplete.HeistCount", 3, 10), "Heist 3/10"},
        {Stelvo::GetLocalisedText("LevelComplete.HeistCount", 3), "Heist 3/{1}"},  // too few: the placeholder stays
        {Stelvo::GetLocalisedText("LevelComplete.HeistCount", 1, 2, 3), "Heist 1/2"},
        {Stelvo::GetLocalisedText("Generic.LevelNumber", "7"), "Level 7"},
        {Stelvo::GetLocalisedText("Generic.LevelNumber", std::string("{1}")), "Level {1}"},  // never formatted again
        {Stelvo::GetLocalisedText("Generic.LevelNumber", 2.5f), "Level 2.5"},
        {Stelvo::GetLocalisedText("Generic.LevelNumber", true), "Level True"},
        {Stelvo::GetLocalisedText("Generic.LevelNumber", int64_t{-9000000000}), "Level -9000000000"},
        {Stelvo::GetLocalisedText("Generic.LevelNumber"), "Level {0}"},
        {Stelvo::GetLocalisedText("No.Such.Key", 1), "-KEY NOT FOUND-"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answered, c.expected);
}

TEST_F(StelvoTest, SoundsUseTheirDefaultChannels) {
    auto mixer = Engine::AudioMixer::Create("GameMixer", {"Master", "Music", "SFX"}, {"All", "None", "Music", "SFX"});
    auto* audioInterface = Engine::GameObject::Create("AudioInterface")->AddComponent<SVAudio::AudioInterface>();
    audioInterface->SetAudioMixer(mixer);
    audioInterface->SetSnapshots(mixer->FindSnapshot("All"), mixer->FindSnapshot("None"), mixer->FindSnapshot("Music"),
                                 mixer->FindSnapshot("SFX"));
    SVAudio::AudioManager audio;
    audio.Initialise(audioInterface);
    Kestrun::InitialiseAudioKestrun(&audio);
    const SVAudio::AudioClipReference music{std::make_shared<Engine::AudioClip>("theme", 44100 * 4, 44100), 1.0f};
    const SVAudio::AudioClipReference sfx{std::make_shared<Engine::AudioClip>("click", 44100 * 4, 44100), 1.0f};
    // Neither call names a channel; the checks below look the sources up by channel constant to
    // see where each clip landed.
    Stelvo::PlayMusic(music);
    Stelvo::PlaySFX(sfx);
    Engine::AudioSource* musicSource = audio.GetAudioSourceForChannel(SVAudio::AudioManager::CHANNEL_MUSIC);
    Engine::AudioSource* sfxSource = audio.GetAudioSourceForChannel(SVAudio::AudioManager::CHANNEL_SFX);
    EXPECT_EQ(musicSource->Clip(), music.audioClip);
    EXPECT_EQ(sfxSource->Clip(), sfx.audioClip);
    EXPECT_TRUE(musicSource->IsPlaying());
    EXPECT_TRUE(sfxSource->IsPlaying());
    // Both sources are playing at this point, so the two checks after it show that StopSFX ends
    // the effect and leaves the music running.
    Stelvo::StopSFX();
    EXPECT_FALSE(sfxSource->IsPlaying());
    EXPECT_TRUE(musicSource->IsPlaying());
}

TEST_F(StelvoTest, AnalyticsAndRatingForward) {
    RegisterServices();
    Stelvo::SendEvent("stage_started");
    Stelvo::SendProgressionEvent(2, 3, Stelvo::ProgressPhase::LEVEL_PROGRESS, Stelvo::ProgressState::COMPLETE);
    Stelvo::ShowRateUs();
    ASSERT_EQ(m_router.events.size(), 1u);
    EXPECT_EQ(m_router.events[0].name, "stage_started");
    ASSERT_EQ(m_router.progressions.size(), 1u);
    EXPECT_EQ(m_router.progressions[0].level, 2);
    EXPECT_EQ(m_router.progressions[0].stage, 3);
    EXPECT_EQ(m_router.progressions[0].state, Stelvo::ProgressState::COMPLETE);
    EXPECT_EQ(m_router.progressions[0].score, -1) << "the score defaults to -1";
    EXPECT_EQ(m_ratings.shown, 1);
}

}  // namespace

namespace {

// Uses the service fixture as it is, because StelvoTest registers core and localisation in its
// SetUp and this test needs Kestrun without them.
class StelvoWithoutModulesTest : public TestSupport::ServiceTest {};

TEST_F(StelvoWithoutModulesTest, EveryOperationAnswersItsDefaultAndRunsNoCallback) {
    int callbacks = 0;
    const Stelvo::Action count = [&] { ++callbacks; };
    EXPECT_EQ(Stelvo::GetInt("total_number_of_plays", 7), 7);
    EXPECT_EQ(Stelvo::IncrementAndSetInt("total_number_of_plays", "", 4), 4) << "read as 0, nothing stored";
    EXPECT_EQ(Stelvo::GetLong("stats_install_time", 42), 42);
    EXPECT_FLOAT_EQ(Stelvo::GetFloat("x", 1.5f), 1.5f);
    EXPECT_TRUE(Stelvo::GetBool("x", true));
    EXPECT_EQ(Stelvo::GetString("x", "d"), "d");
    EXPECT_EQ(Stelvo::GetString("x", std::nullopt), std::nullopt);
    EXPECT_TRUE(Stelvo::GetList<int>("x").empty());
    EXPECT_TRUE((Stelvo::GetDictionary<std::string, int>("x").empty()));
    EXPECT_EQ(Stelvo::GetGameSettings(), nullptr);
    EXPECT_EQ(Stelvo::GetLocalisedText("Generic.LevelNumber", 3), "-KEY NOT FOUND-");
    EXPECT_TRUE(Stelvo::CheckCanPlay(count));
    // Airplane mode follows Platform::Reachability and not a registered module: the answer changes
    // from false to true once NotReachable is set.
    EXPECT_FALSE(Stelvo::IsInAirplaneMode());
    Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
    EXPECT_TRUE(Stelvo::IsInAirplaneMode());
    EXPECT_FALSE(Stelvo::HasPurchasedNoAds());
    // The counter is the success callback here and no fail is given, so the final 0 says nothing
    // about fail, which StelvoTest shows running without the ads module.
    Stelvo::ShowRewardAd("bribe", count);  // offline, no pop-up to show: nothing
    Stelvo::ShowInterstitialAd("level_failed", count);
    Stelvo::ShowPopUpInfo(count);
    Stelvo::SetInt("x", 1);
    Stelvo::Save();
    Stelvo::RecordNewPlay();
    Stelvo::ShowRateUs();
    Stelvo::IncreaseRewardAdOfferedCount();
    Stelvo::TriggerHaptics(Stelvo::HapticType::LIGHT);
    Stelvo::StopSFX();
    EXPECT_EQ(callbacks, 0);
}

// The packaged boot, offline, with its real modules: the information and
// force-connection pop-ups come from the boot scene's own templates.
class StelvoPackagedBootTest : public TestSupport::ServiceTest {
protected:
    // Reachability is set and the service layer installed before the scene loads, so the boot
    // already runs offline and with its modules. A failed ASSERT here makes GoogleTest skip the
    // test body.
    void SetUp() override {
        ServiceTest::SetUp();
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        SVGameSettings::ServiceLayer::Install();
        Engine::SceneManager::LoadSceneNow("Boot");
        ASSERT_NE(Kestrun::Core(), nullptr);
        // Registered after the boot so that the recording double is the analytics module the tests
        // talk to, whatever the boot set up.
        Kestrun::InitialiseAnalyticsKestrun(&m_analytics);
    }
    // The body texts of the information pop-ups open now; then closes them.
    std::vector<std::string> TakeInfoPopUps() {
        std::vector<std::string> texts;
        for (PopUpInfo* info : Engine::FindObjectsOfType<PopUpInfo>()) {
            if (info->IsClosing()) continue;
            // The packaged template is not built by the test, so a missing body text is reported
            // as "?" and fails the comparison instead of being dereferenced.
            texts.push_back(info->BodyText() ? info->BodyText()->GetText() : "?");
            info->Close();
        }
        // Gives the packaged pop-ups more time to close than the single step used with the bare
        // template in StelvoTest.
        driver.RunFor(1.0);
        return texts;
    }
    TestSupport::RecordingAnalytics m_analytics;
};

TEST_F(StelvoPackagedBootTest, InformationPopUpAndOfflineRewardAdShowThePackagedTemplate) {
    const std::string body = Stelvo::GetLocalisedText("PopupNoConnection.Message");
    // If the key were missing, body and pop-up could both hold the fallback text and the
    // comparison would prove nothing; this check rules that out.
    ASSERT_NE(body, SVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT);
    Stelvo::ShowPopUpInfo();
    EXPECT_EQ(TakeInfoPopUps(), std::vector<std::string>{body});
    int fail = 0;
    Stelvo::ShowRewardAd("bribe", {}, [&] { ++fail; });
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(TakeInfoPopUps(), std::vector<std::string>{body});
}

TEST_F(StelvoPackagedBootTest, ForceConnectionRuleRefusesPlayAndSendsTheEvent) {
    SVCore::Network::NetworkSettingsManager::SetRuleSource(
        [] { return std::optional<SVCore::Network::ForceConnectionRule>({true, 0, 0, 0}); });
    // With the rule in force and the network unreachable since SetUp, one refused call must do two
    // things: send a single event and open a single pop-up.
    EXPECT_FALSE(Stelvo::CheckCanPlay());
    ASSERT_EQ(m_analytics.events.size(), 1u);
    EXPECT_EQ(m_analytics.events[0].name, "no_internet_connection");
    EXPECT_EQ(Engine::FindObjectsOfType<SVCore::UI::PopUpForceConnection>().size(), 1u);
}

}  // namespace
