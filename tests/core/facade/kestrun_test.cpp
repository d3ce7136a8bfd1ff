// The service facade: missing-module answers, first registration wins, and
// forwarding to the registered modules.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/facade/kestrun.h"
#include "core/save_data/save_data_manager.h"
#include "engine/game_object.h"
#include "engine/runtime.h"
#include "platform/key_value_store.h"
#include "tests/support/recording_doubles.h"
#include "tests/support/service_fixture.h"

namespace {

using SVCore::Kestrun;

class KestrunTest : public TestSupport::ServiceTest {
protected:
    std::unique_ptr<SVCore::SaveData::SaveDataManager> NewSaveData() {
        auto m = std::make_unique<SVCore::SaveData::SaveDataManager>();
        m->Initialise(nullptr);
        return m;
    }
};

TEST_F(KestrunTest, CoreAccessWithoutSaveDataAnswersTheDefaultsAndDoesNothing) {
    Kestrun::InitialiseCoreKestrun(nullptr, nullptr, nullptr);
    auto* core = Kestrun::Core();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetInt("stats_boot_count", 7), 7);
    EXPECT_EQ(core->GetLong("stats_install_time", 42), 42);
    EXPECT_EQ(core->GetFloat("stats_boot_count", 1.5f), 1.5f);
    EXPECT_TRUE(core->GetBool("stats_boot_count", true));
    EXPECT_EQ(core->GetString("vendor_id", "x"), "x");
    EXPECT_EQ(core->GetString("vendor_id", std::nullopt), std::nullopt);
    EXPECT_TRUE(core->GetList<int>("vendor_id").empty());
    EXPECT_TRUE((core->GetDictionary<std::string, int>("vendor_id").empty()));
    core->SetInt("stats_boot_count", 3);  // nothing to write to, and no error
    core->SaveBucketData();
    EXPECT_FALSE(core->DeviceGetLanguageCode().has_value());
    EXPECT_FALSE(core->DeviceGetRegion().has_value());
    EXPECT_EQ(core->GetUseStats(), nullptr);
}

TEST_F(KestrunTest, FirstRegistrationOfEachKindStays) {
    auto first = NewSaveData();
    auto second = NewSaveData();
    Kestrun::InitialiseCoreKestrun(first.get(), nullptr, nullptr);
    Kestrun::InitialiseCoreKestrun(second.get(), nullptr, nullptr);
    EXPECT_EQ(Kestrun::Core()->GetSaveDataManager(), first.get());

    TestSupport::RecordingAnalytics a, b;
    Kestrun::InitialiseAnalyticsKestrun(&a);
    Kestrun::InitialiseAnalyticsKestrun(&b);
    Kestrun::Analytics()->SendEvent("session_length");
    EXPECT_EQ(a.events.size(), 1u);
    EXPECT_TRUE(b.events.empty());
}

TEST_F(KestrunTest, CoreAccessForwardsToTheSaveData) {
    auto save = NewSaveData();
    Kestrun::InitialiseCoreKestrun(save.get(), nullptr, nullptr);
    auto* core = Kestrun::Core();
    core->SetInt("stats_boot_count", 5);
    core->SetLong("stats_install_time", 1780315200123);
    core->SetString("vendor_id", "v1");
    core->SetBool("MUSIC_ENABLED", true);
    core->SetString("AB_TEST_GROUP", "B", "test_a");
    EXPECT_EQ(core->GetInt("stats_boot_count", 0), 5);
    EXPECT_EQ(core->GetLong("stats_install_time", 0), 1780315200123);
    // A long is kept as its decimal text.
    EXPECT_EQ(save->GetString("stats_install_time", "", std::nullopt), "1780315200123");
    EXPECT_EQ(core->GetString("vendor_id", std::nullopt), "v1");
    EXPECT_TRUE(core->GetBool("MUSIC_ENABLED", false));
    EXPECT_EQ(core->GetString("AB_TEST_GROUP", std::nullopt, "test_a"), "B");
    EXPECT_EQ(core->GetString("AB_TEST_GROUP", std::nullopt), std::nullopt);
    core->DeleteKey("vendor_id");
    EXPECT_EQ(core->GetString("vendor_id", "gone"), "gone");

    core->SaveBucketData();  // written and flushed: a fresh manager over the store sees it
    Restart();
    auto again = NewSaveData();
    EXPECT_EQ(again->GetInt("stats_boot_count", "", 0), 5);
}

TEST_F(KestrunTest, AdsAccessAnswersFalseOnceTheModuleIsGone) {
    EXPECT_EQ(Kestrun::Ads(), nullptr);
    auto ads = std::make_unique<TestSupport::FakeAds>();
    Kestrun::InitialiseAdsKestrun(ads.get());
    ads->adStarted = true;
    EXPECT_TRUE(Kestrun::Ads()->IsAdShowing());
    ads.reset();  // freed: asking it would be a use after free
    EXPECT_FALSE(Kestrun::Ads()->IsAdShowing());
}

// An ads module that is a component, as the scene's ads manager is.
class AdsComponent : public Engine::Component, public TestSupport::FakeAds {
public:
    AdsComponent() { adStarted = true; }
};

TEST_F(KestrunTest, ComponentModulesCountAsMissingOnceTheEngineDestroyedThem) {
    Engine::GameObject* object = Engine::GameObject::Create("Ads");
    Kestrun::InitialiseAdsKestrun(object->AddComponent<AdsComponent>());
    EXPECT_TRUE(Kestrun::Ads()->IsAdShowing());
    Engine::Destroy(object);
    driver.Step();
    EXPECT_FALSE(Kestrun::Ads()->IsAdShowing());
}

TEST_F(KestrunTest, DeletedPlainModulesAnswerAsMissing) {
    auto save = NewSaveData();
    auto analytics = std::make_unique<TestSupport::RecordingAnalytics>();
    Kestrun::InitialiseCoreKestrun(save.get(), nullptr, nullptr);
    Kestrun::InitialiseAnalyticsKestrun(analytics.get());
    Kestrun::Core()->SetInt("stats_boot_count", 2);
    save.reset();
    analytics.reset();
    Kestrun::Core()->SetInt("stats_boot_count", 3);
    EXPECT_EQ(Kestrun::Core()->GetInt("stats_boot_count", 9), 9);
    EXPECT_EQ(Kestrun::Core()->GetSaveDataManager(), nullptr);
    Kestrun::Analytics()->SendEvent("after");
    EXPECT_EQ(Kestrun::Analytics()->GetAnalyticsHandler(), nullptr);
}

TEST_F(KestrunTest, AnalyticsAccessForwardsEveryForm) {
    TestSupport::RecordingAnalytics analytics;
    Kestrun::InitialiseAnalyticsKestrun(&analytics);
    auto* a = Kestrun::Analytics();
    a->SendEvent("one");
    a->SendEvent("two", "p", SVCore::Utils::JsonValue(3));
    a->SendEvent("three", std::vector<SVCore::AnalyticsParam>{{"x", SVCore::Utils::JsonValue(true)}});
    a->SetPlayerID("player-1");
    ASSERT_EQ(analytics.events.size(), 3u);
    EXPECT_EQ(analytics.events[1].params[0].name, "p");
    EXPECT_EQ(analytics.events[1].params[0].value, SVCore::Utils::JsonValue(3));
    EXPECT_EQ(analytics.events[2].name, "three");
    EXPECT_EQ(analytics.userIds, std::vector<std::string>{"player-1"});
}

}  // namespace
