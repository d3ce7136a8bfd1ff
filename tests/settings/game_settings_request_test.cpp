// The settings request against the loopback back end over real HTTP: the
// answer yields the settings document, and the object cache then answers the
// next request at once, as fresh or as stale copy.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/model/server_object_factory.h"
#include "backend/cache/response_object_handler.h"
#include "backend/services/settings/game_settings_server.h"
#include "platform/clock.h"
#include "settings/settings_sections.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/backend_client_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVServer::Requests::GameSettingsServer;
using SVServer::Server::ResponseHandlerPtr;

// The settings manager's side: what arrived, and the document in it.
class Manager : public GameSettingsServer::IDelegate {
public:
    std::vector<std::string> log;
    std::shared_ptr<GameSettings> document;

    void GetGameSettingsSuccess(const ResponseHandlerPtr& h) override {
        log.push_back("success");
        // A network answer carries the document as a helper, a cached one as the hit.
        document = h->GetHelperObject<GameSettings>();
        if (!document) document = h->GetHit<GameSettings>(GameSettings::OBJECT_ID);
    }
    void GetGameSettingsCache(const ResponseHandlerPtr& h) override {
        log.push_back("cache");
        document = h->GetHit<GameSettings>(GameSettings::OBJECT_ID);
    }
    void GetGameSettingsFail() override { log.push_back("fail"); }
};

class SettingsRequestTest : public TestSupport::BackendClientTest {
protected:
    void PrepareClient() override { GameSettings::RegisterType(); }
    static SettingsTest::JsonTable FixtureFullForm() {
        GameSettings direct;
        direct.ParseResponse(SettingsTest::FullDocumentFixture(), true);
        return direct.GenerateHashTable(false);
    }
};

TEST_F(SettingsRequestTest, TheAnswerYieldsTheSettingsDocument) {
    Manager manager;
    GameSettingsServer server(&manager);
    server.GetGameSettings(0);
    EXPECT_TRUE(manager.log.empty());  // nothing cached yet: nothing at once
    ASSERT_TRUE(RunUntil([&] { return !manager.log.empty(); }));
    EXPECT_EQ(manager.log, std::vector<std::string>{"success"});
    ASSERT_NE(manager.document, nullptr);
    EXPECT_EQ(manager.document->gameID, "vantrel");
    EXPECT_EQ(manager.document->GenerateHashTable(false), FixtureFullForm());
    EXPECT_EQ(SeenOn("/games-settings").size(), 1u);
}

TEST_F(SettingsRequestTest, TheCachedDocumentAnswersTheNextRequestsAtOnce) {
    Manager manager;
    GameSettingsServer server(&manager);
    server.GetGameSettings(0);
    ASSERT_TRUE(RunUntil([&] { return !manager.log.empty(); }));
    const std::shared_ptr<GameSettings> received = manager.document;
    ASSERT_NE(received, nullptr);

    // A copy rebuilt from the cached document is as old as the document's last
    // change on the back end ("updated_on"); a minute after it, the copy is
    // younger than the cache time: it is the answer and nothing is sent.
    Platform::Clock::SetNowSource([updated = received->updatedOn] { return updated + 60000; });
    manager.log.clear();
    manager.document = nullptr;
    server.GetGameSettings(540000);
    EXPECT_EQ(manager.log, std::vector<std::string>{"success"});
    EXPECT_EQ(manager.document, received);

    // Cache time 0: the copy comes at once as the stale one, then the network answer.
    Platform::Clock::Reset();
    manager.log.clear();
    manager.document = nullptr;
    server.GetGameSettings(0);
    EXPECT_EQ(manager.log, std::vector<std::string>{"cache"});
    EXPECT_EQ(manager.document, received);
    ASSERT_TRUE(RunUntil([&] { return manager.log.size() >= 2; }));
    EXPECT_EQ(manager.log, (std::vector<std::string>{"cache", "success"}));
    ASSERT_NE(manager.document, nullptr);
    EXPECT_EQ(manager.document->GenerateHashTable(false), FixtureFullForm());

    EXPECT_EQ(SeenOn("/games-settings").size(), 2u);
}

}  // namespace
