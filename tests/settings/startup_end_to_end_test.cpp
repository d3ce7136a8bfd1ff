// Start-up over the loopback back end: the boot scene builds the back-end
// client with its player handler and the settings manager. A first start
// creates the player (identity saved before NewPlayer) and the new player
// fetches the settings; a restart fetches the same player; with the back end
// down the settings come from the cache file.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "backend/http/server_address.h"
#include "backend/events/server_events.h"
#include "backend/client/server.h"
#include "core/facade/kestrun.h"
#include "core/ui/widgets/settings_links.h"
#include "engine/scene_manager.h"
#include "settings/document/game_settings.h"
#include "settings/manager/game_settings_access.h"
#include "settings/manager/game_settings_events.h"
#include "settings/service_layer.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/support/backend_client_fixture.h"
#include "tests/support/backend_fixtures.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/loopback/loopback_client.h"
#include "tests/support/service_fixture.h"

namespace {

using namespace SVGameSettings::GameSettings;
using SVServer::Events::ServerEvents;

// Each call of Boot is one run of the program. The loopback back end belongs to the fixture and
// not to the run, so its players and its request log live on through Restart, and a test can
// follow one player over several runs.
class StartupTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The fixtures are named before the server starts, so that even the first request can be
        // answered from them.
        m_backend.SetFixturesDir(TestSupport::BackendFixturesDir());
        ASSERT_TRUE(TestSupport::StartAsEveryBackEnd(m_backend));
    }
    void TearDown() override {
        // Both tests stop the back end in their own bodies, so at this point Stop is called a
        // second time.
        m_backend.Stop();
        ServiceTest::TearDown();
    }
    // Starts a run with zeroed counts, so that every expectation on them speaks of the latest Boot
    // alone. The handlers are subscribed before the scene is loaded, since an event raised during
    // the load would otherwise be missed.
    void Boot() {
        m_newPlayers = m_gotPlayers = m_updates = 0;
        m_idAtNewPlayer.clear();
        ServerEvents::NewPlayer.Subscribe([this](const ServerEvents::PlayerPtr&) {
            ++m_newPlayers;
            // Reads the identity inside the handler. Reading it after the event could not tell an
            // identity saved before NewPlayer from one saved just after.
            m_idAtNewPlayer = SVCore::Kestrun::Server()->GetPlayerID();
        });
        ServerEvents::GotPlayer.Subscribe([this](const ServerEvents::PlayerPtr&) { ++m_gotPlayers; });
        GameSettingsEvents::GameSettingsUpdated().Subscribe([this] { ++m_updates; });
        // Has to come before the load below, during which the boot scene builds the settings
        // manager.
        SVGameSettings::ServiceLayer::Install();
        // The refs join components by id: saveDataInterface 11 is the ProjectSaveDataInterface and
        // gameSettingsInterface 13 the settings interface. Renumbering a component means changing
        // the matching ref too.
        nlohmann::json scene = {
            {"objects",
             {{{"id", 1},
               {"name", "Boot"},
               {"components",
                {{{"type", "ProjectSaveDataInterface"}, {"id", 11}},
                 {{"type", "SVGameSettings.Interface.GameSettingsInterface"},
                  {"id", 13},
                  {"fields", {{"gameSettingsScriptable", "Settings/GameSettings"}}}},
                 {{"type", "SVCore.Bootstrap"},
                  {"id", 10},
                  {"fields", {{"saveDataInterface", {{"ref", 11}}}, {"gameSettingsInterface", {{"ref", 13}}}}}}}}}}}};
        Engine::SceneManager::LoadSceneFromJson("Boot", scene);
    }
    // Answers arrive while frames are pumped, not inside the call that asked. The wait gives up
    // after ten seconds, and the ASSERT_TRUE around each use turns that into a failure.
    bool RunUntil(const std::function<bool()>& condition) {
        return TestSupport::PumpFramesUntil(driver, condition, std::chrono::seconds(10));
    }
    // Dereferences without a check, so it may be used only after Boot. It asks for the manager
    // anew each time, because a restart replaces it.
    GameSettingsManager& Manager() { return *GameSettingsAccess::GetManager(); }
    // Counts exact matches of method and path since the log was last cleared.
    size_t Seen(const std::string& method, const std::string& path) const {
        size_t n = 0;
        for (const auto& r : m_backend.Requests())
            if (r.method == method && r.path == path) ++n;
        return n;
    }

    TestSupport::LoopbackBackend m_backend;
    int m_newPlayers = 0, m_gotPlayers = 0, m_updates = 0;
    std::string m_idAtNewPlayer;
};

TEST_F(StartupTest, FirstStartCreatesThePlayerAndItsSettingsArriveThenARestartFetchesItThenTheCacheAnswers) {
    Boot();
    ASSERT_NE(GameSettingsAccess::GetManager(), nullptr);
    // No frame has been pumped since Boot, so no answer can have been taken in yet and the
    // packaged document is still in use.
    EXPECT_EQ(Manager().GetSource(), GameSettingsManager::Source::Packaged);
    // Waits for both events, as the settings may arrive some frames after the player. Creation
    // must happen exactly once, whereas more than one settings update is allowed.
    ASSERT_TRUE(RunUntil([&] { return m_newPlayers == 1 && m_updates >= 1; }));
    const std::string id = SVCore::Kestrun::Server()->GetPlayerID();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(m_idAtNewPlayer, id) << "the identity is saved before NewPlayer";
    EXPECT_EQ(Seen("POST", "/users"), 1u);
    EXPECT_GE(Seen("GET", "/games-settings"), 1u) << "the new player fetched the settings";
    EXPECT_EQ(Manager().GetSource(), GameSettingsManager::Source::BackEnd);
    // The settings pop-up's links follow the document in use.
    EXPECT_EQ(SVCore::UI::SettingsLinks::Current().publishingLink, std::optional<std::string>("publishingLink-LinksOf"));
    EXPECT_EQ(SVCore::UI::SettingsLinks::Current().privacyPolicyLink,
              std::optional<std::string>("privacyPolicyLink-Consent"));

    // Next run: the same player is fetched, none is created.
    Restart();
    // Drops the first run's POST to /users from the log, so that the zero expected below covers
    // this run alone.
    m_backend.ClearRequests();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return m_gotPlayers == 1; }));
    EXPECT_EQ(Seen("POST", "/users"), 0u);
    EXPECT_EQ(m_newPlayers, 0);
    EXPECT_EQ(SVCore::Kestrun::Server()->GetPlayerID(), id);
    ASSERT_EQ(m_backend.Players().size(), 1u);

    // A run with the back end down: the first read answers from the cache file.
    GameSettingsAccess::GetGameSettings();
    // Lets any download still under way finish before the restart. The third run depends on the
    // cache file that the earlier ones leave behind.
    ASSERT_TRUE(RunUntil([&] { return !Manager().RequestSent(); }));
    Restart();
    // Stopped before Boot, so that nothing in the third run can be answered by the back end and
    // the cache is the only source of a downloaded document.
    m_backend.Stop();
    Boot();
    const auto doc = GameSettingsAccess::GetGameSettings();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Manager().GetSource(), GameSettingsManager::Source::Cache);
    // Looks into the content, which shows that the cached document was decoded and not merely
    // found.
    EXPECT_EQ(doc->gameID, std::optional<std::string>("vantrel"));
    EXPECT_EQ(m_updates, 0) << "a cached copy is not announced";
}

}  // namespace

namespace {

// No earlier run in this test has left a cache file, so with the back end gone the manager has
// only the packaged document to answer from.
TEST_F(StartupTest, FirstStartWithTheBackEndDownRunsOnThePackagedDefault) {
    m_backend.Stop();
    Boot();
    const auto doc = GameSettingsAccess::GetGameSettings();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Manager().GetSource(), GameSettingsManager::Source::Packaged);
    // No frame has been pumped since the read, so the request still counts as sent although nobody
    // will answer it.
    EXPECT_TRUE(Manager().RequestSent());
    EXPECT_FALSE(SVCore::Kestrun::Server()->GetHasAuthPlayer());
    EXPECT_EQ(m_newPlayers, 0);
    // This link differs from the privacyPolicyLink-Consent that the back end serves in the other
    // test, so it also shows which document the pop-up's links come from.
    EXPECT_EQ(SVCore::UI::SettingsLinks::Current().privacyPolicyLink,
              std::optional<std::string>("https://www.blarevox.com/privacy"));
}

}  // namespace
