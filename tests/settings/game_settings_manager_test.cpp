// The settings manager over the loopback back end: the packaged document
// first, the cached copy at the first read, the answer after it (announced
// once), the ten-minute refresh, and a request mark that every end of a
// request clears.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/services/settings/game_settings_request.h"
#include "core/facade/kestrun.h"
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
        GameSettingsEvents::GameSettingsUpdated().Subscribe([this] { ++m_updates; });
        m_packaged.document->gameID = std::string("packaged");
    }
    void StartManager() { SettingsManagerFixture::StartManager(&m_packaged); }
    size_t SettingsRequests() const { return SeenOn("/games-settings").size(); }
    bool AwaitAnswer() {
        return RunUntil([this] { return !m_manager->RequestSent(); });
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

    m_now += GameSettingsManager::GAME_SETTINGS_REQUEST_DELAY;
    EXPECT_EQ(m_manager->GetGameSettings(), first);
    EXPECT_FALSE(m_manager->RequestSent()) << "exactly ten minutes does not count";

    // The cached answer is ten minutes old by now: older than the cache time, so it is sent.
    m_now += 1;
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
