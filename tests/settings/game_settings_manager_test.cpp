// The settings manager over the loopback back end: the packaged document
// first, the cached copy at the first read, the answer after it (announced
// once), the ten-minute refresh, young cached copies, and a request mark that
// every end of a request clears, a request the queue drops silently included.
// The served document is dated by the test's clock, so a copy cached from it
// is young until the test moves the clock on.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backend/auth/auth_details.h"
#include "backend/services/settings/game_settings_request.h"
#include "core/facade/kestrun.h"
#include "core/utils/coroutine_helper.h"
#include "engine/routine.h"
#include "platform/clock.h"
#include "settings/document/game_settings.h"
#include "settings/document/game_settings_scriptable.h"
#include "settings/manager/game_settings_access.h"
#include "settings/manager/game_settings_events.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/settings/settings_manager_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;

// The packaged default, as the settings interface component supplies it.
class Packaged : public GameSettingsManager::IDelegate {
public:
    std::shared_ptr<GameSettings> document = std::make_shared<GameSettings>();
    std::shared_ptr<GameSettings> GetGameSettings() override { return document; }
};

class SettingsManagerTest : public SettingsTest::SettingsManagerFixture {
protected:
    void SetUp() override {
        SettingsManagerFixture::SetUp();
        m_now = Platform::Clock::NowMillis();
        Platform::Clock::SetNowSource([this] { return m_now; });
        ServeSettingsDatedAt(m_now);
        GameSettingsEvents::GameSettingsUpdated().Subscribe([this] { ++m_updates; });
        m_packaged.document->gameID = std::string("packaged");
    }
    void StartManager() { SettingsManagerFixture::StartManager(&m_packaged); }
    size_t SettingsRequests() const { return SeenOn("/games-settings").size(); }
    bool AwaitAnswer() {
        return RunUntil([this] { return !m_manager->RequestSent(); });
    }
    // Moves the device's clock and the back end's along.
    void Advance(int64_t millis) {
        m_now += millis;
        m_backend.SetServerTimeOffset(m_now - RealNow());
    }
    static int64_t RealNow() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    Packaged m_packaged;
    int64_t m_now = 0;
    int m_updates = 0;
};

TEST_F(SettingsManagerTest, FirstReadAnswersThePackagedDocumentThenTheBackEndsAndAnnouncesItOnce) {
    StartManager();
    EXPECT_EQ(m_manager->GetGameSettings(), m_packaged.document) << "the packaged object itself, not a copy";
    EXPECT_TRUE(m_manager->RequestSent());
    EXPECT_EQ(m_updates, 0);
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(SettingsRequests(), 1u);
    const auto received = GameSettingsAccess::GetGameSettings();
    ASSERT_NE(received, nullptr);
    EXPECT_NE(received, m_packaged.document);
    EXPECT_EQ(received->gameID, std::optional<std::string>("vantrel"));
    EXPECT_TRUE(m_manager->HasSettings());
    EXPECT_EQ(m_updates, 1);
    EXPECT_EQ(m_packaged.document->gameID, std::optional<std::string>("packaged")) << "the old tree is untouched";
}

TEST_F(SettingsManagerTest, RefreshFollowsTheTenMinuteDelayAndSendsNothingWhileInFlight) {
    StartManager();
    m_manager->GetGameSettings();
    ASSERT_TRUE(AwaitAnswer());
    m_backend.ClearRequests();
    const auto first = m_manager->GetGameSettings();

    Advance(GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY);
    EXPECT_EQ(m_manager->GetGameSettings(), first);
    EXPECT_FALSE(m_manager->RequestSent()) << "exactly ten minutes does not count";

    // The cached answer is ten minutes old by now: older than the cache time, so it is sent.
    Advance(1);
    m_manager->GetGameSettings();
    EXPECT_TRUE(m_manager->RequestSent());
    m_manager->GetGameSettings();
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(SettingsRequests(), 1u) << "reads while in flight send nothing";
    EXPECT_EQ(m_updates, 2);
}

TEST_F(SettingsManagerTest, CachedCopyOfAnEarlierRunIsTheFirstReadsAnswerWithoutAnEvent) {
    StartManager();
    m_manager->GetGameSettings();
    ASSERT_TRUE(AwaitAnswer());
    // Next run on the same device: the cache file holds the document.
    m_manager.reset();
    m_module.reset();
    Restart();
    m_backend.ClearRequests();
    m_updates = 0;
    GameSettingsEvents::GameSettingsUpdated().Subscribe([this] { ++m_updates; });
    m_module = std::make_unique<SVServer::ServerModule>(nullptr);
    SVCore::Kestrun::InitialiseServerKestrun(m_module.get());
    StartManager();
    const auto read = m_manager->GetGameSettings();
    EXPECT_NE(read, m_packaged.document) << "the cache callback ran inside the read";
    EXPECT_EQ(read->gameID, std::optional<std::string>("vantrel"));
    EXPECT_TRUE(m_manager->HasSettings());
    EXPECT_TRUE(m_manager->RequestSent()) << "with cache time 0 the request still goes out";
    EXPECT_EQ(m_updates, 0);
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(SettingsRequests(), 1u);
    EXPECT_EQ(m_updates, 1);
}

TEST_F(SettingsManagerTest, AFailedRequestClearsTheMarkAndTheNextReadAsksAgain) {
    m_backend.Script(TestSupport::ScriptedAnswer::Status("GET", "/games-settings", 500));
    StartManager();
    m_manager->GetGameSettings();
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(m_manager->GetGameSettings(), m_packaged.document) << "a failure keeps the document";
    EXPECT_TRUE(m_manager->RequestSent()) << "the very next read sends again";
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(SettingsRequests(), 2u);
    EXPECT_EQ(m_updates, 1);
}

TEST_F(SettingsManagerTest, ANewPlayerForcesAFetchWithCacheTimeZeroEvenWhileOneIsInFlight) {
    StartManager();
    m_manager->GetGameSettings();
    ASSERT_TRUE(AwaitAnswer());
    m_backend.ClearRequests();
    // A young cached copy is there; cache time 0 still sends.
    SVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_TRUE(m_manager->RequestSent());
    SVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    EXPECT_TRUE(m_manager->RequestSent());
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_GE(SettingsRequests(), 1u);
    EXPECT_GE(m_updates, 2) << "the forced fetch was answered and announced";
}

TEST_F(SettingsManagerTest, AfterAFailedForcedFetchTheNextReadTakesTheYoungCachedCopyWithoutTraffic) {
    StartManager();
    m_manager->GetGameSettings();
    ASSERT_TRUE(AwaitAnswer());
    m_backend.ClearRequests();
    // The new player's fetch takes the cached copy through the cache callback and fails.
    m_backend.Script(TestSupport::ScriptedAnswer::Status("GET", "/games-settings", 500));
    SVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    ASSERT_TRUE(AwaitAnswer());
    ASSERT_EQ(SettingsRequests(), 1u);
    ASSERT_EQ(m_updates, 1);
    ASSERT_TRUE(m_manager->HasSettings());

    // A copy arrived, so the retry asks with the cache time: the copy is a minute old.
    Advance(60000);
    const auto read = m_manager->GetGameSettings();
    EXPECT_FALSE(m_manager->RequestSent()) << "answered inside the read";
    EXPECT_EQ(read->gameID, std::optional<std::string>("vantrel"));
    EXPECT_EQ(m_updates, 2) << "a fresh cached answer is a success answer";
    driver.RunFor(1.0);
    EXPECT_EQ(SettingsRequests(), 1u) << "nothing was sent";
}

// The queue drops a request it may not send without calling back. The mark
// is given up after the refresh interval, and the read after it asks again.
struct SilentDropCase {
    const char* name;
    std::function<void(SVServer::Server::AuthDetails&)> hold;
    // Lifts the hold; `saved` is the identity before it.
    std::function<void(SVServer::Server::AuthDetails&, const SVServer::Server::AuthDetails& saved)> release;
};

void PrintTo(const SilentDropCase& c, std::ostream* os) { *os << c.name; }

class SettingsManagerSilentDropTest : public SettingsManagerTest,
                                      public ::testing::WithParamInterface<SilentDropCase> {};

TEST_P(SettingsManagerSilentDropTest, ADroppedRequestIsAskedAgainAfterTheRefreshInterval) {
    SVServer::Server::AuthDetails& auth = Client().GetAuthPlayer();
    const SVServer::Server::AuthDetails saved = auth;
    GetParam().hold(auth);
    StartManager();
    EXPECT_EQ(m_manager->GetGameSettings(), m_packaged.document);
    EXPECT_EQ(Queued("games-settings"), nullptr) << "dropped, not queued";
    driver.RunFor(1.0);
    EXPECT_EQ(SettingsRequests(), 0u);

    // The queue could send now, but nothing tells the manager so.
    GetParam().release(auth, saved);
    Advance(GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY);
    EXPECT_EQ(m_manager->GetGameSettings(), m_packaged.document);
    EXPECT_EQ(Queued("games-settings"), nullptr) << "exactly the interval does not count";

    Advance(1);
    m_manager->GetGameSettings();
    EXPECT_TRUE(m_manager->RequestSent());
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(SettingsRequests(), 1u);
    EXPECT_EQ(m_manager->GetGameSettings()->gameID, std::optional<std::string>("vantrel"));
    EXPECT_EQ(m_updates, 1);
}

TEST_P(SettingsManagerSilentDropTest, AWaitForTheAnswerEndsAfterTheRefreshIntervalAndReadsAgain) {
    SVServer::Server::AuthDetails& auth = Client().GetAuthPlayer();
    const SVServer::Server::AuthDetails saved = auth;
    GetParam().hold(auth);
    StartManager();
    m_manager->GetGameSettings();
    Engine::RoutineHandle waiting = SVCore::Utils::CoroutineHelper::Instance()->Run(m_manager->RepeatGameSettings());
    driver.RunFor(0.5);
    EXPECT_TRUE(waiting.IsRunning()) << "the mark is young: the wait goes on";

    GetParam().release(auth, saved);
    Advance(GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY + 1);
    ASSERT_TRUE(RunUntil([&] { return !waiting.IsRunning(); }));
    ASSERT_TRUE(AwaitAnswer());
    EXPECT_EQ(SettingsRequests(), 1u) << "the wait's read asked again";
    EXPECT_EQ(m_updates, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, SettingsManagerSilentDropTest,
    ::testing::Values(
        SilentDropCase{"NoPlayerIdYet",
                       [](SVServer::Server::AuthDetails& auth) { auth.SetAuthPlayerId(std::string()); },
                       [](SVServer::Server::AuthDetails& auth, const SVServer::Server::AuthDetails& saved) {
                           auth.SetAuthPlayerId(saved.authPlayerId());
                       }},
        SilentDropCase{"FrozenWithNothingCached",
                       [](SVServer::Server::AuthDetails& auth) { auth.SetFreezeRequests(true); },
                       [](SVServer::Server::AuthDetails& auth, const SVServer::Server::AuthDetails&) {
                           auth.SetFreezeRequests(false);
                       }}),
    [](const ::testing::TestParamInfo<SilentDropCase>& info) { return std::string(info.param.name); });

// Without a back-end client the queue refuses at once: the mark must not stay.
class SettingsManagerWithoutClientTest : public TestSupport::ServiceTest {};

TEST_F(SettingsManagerWithoutClientTest, ARefusedRequestLeavesNoMarkAndReadsKeepTheDocument) {
    GameSettingsManager manager;
    manager.Initialise(nullptr);
    const auto doc = manager.GetGameSettings();
    ASSERT_NE(doc, nullptr) << "a new document without a packaged one";
    EXPECT_EQ(doc->abGroup, std::optional<std::string>("default"));
    EXPECT_FALSE(manager.RequestSent());
    EXPECT_FALSE(manager.HasSettings());
    EXPECT_EQ(manager.GetGameSettings(), doc);
    EXPECT_EQ(GameSettingsAccess::GetGameSettings(), nullptr) << "no manager registered";
}

}  // namespace
