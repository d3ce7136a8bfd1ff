// The packaged boot scene with its real modules, offline: the pause fan-out
// writes the back-end cache file and schedules the settings document's
// reminders before the low-priority pause event, resume cancels them, and
// quit writes the save buckets without telling notifications.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backend/client/server.h"
#include "core/bootstrap.h"
#include "core/events/core_events.h"
#include "core/facade/kestrun.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "platform/storage/data_root.h"
#include "platform/device/local_notifications.h"
#include "platform/net/reachability.h"
#include "settings/document/game_settings.h"
#include "settings/service_layer.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/support/service_fixture.h"

namespace {

using Platform::LocalNotifications;
using SVCore::Events::CoreEvents;

class StartupFanOutTest : public TestSupport::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        Platform::Reachability::Set(Platform::NetworkReachability::NotReachable);
        // As the game program sets the layers up before the boot scene.
        SVGameSettings::ServiceLayer::Install();
    }

    // The object-cache files in the data directory.
    static std::vector<std::string> CacheFiles() {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(Platform::DataRoot::PersistentDataPath(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(SVServer::Server::ServerCache::SAVE_CACHE_SERIALIZED, 0) == 0) out.push_back(name);
        }
        return out;
    }

    struct Seen {
        std::string who;
        bool cacheWritten;
        size_t notifications;
        bool operator==(const Seen&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
            return out << s.who << " {cache written " << s.cacheWritten << ", notifications " << s.notifications << "}";
        }
    };
    void Look(const std::string& who) {
        m_seen.push_back({who, !CacheFiles().empty(), LocalNotifications::Scheduled().size()});
    }
    std::vector<Seen> m_seen;
};

TEST_F(StartupFanOutTest, PauseWritesTheCacheAndSchedulesTheDocumentsRemindersResumeCancelsThem) {
    Engine::SceneManager::LoadSceneNow("Boot");
    ASSERT_NE(SVCore::Bootstrap::Instance(), nullptr);
    ASSERT_NE(SVCore::Kestrun::Server(), nullptr);
    // Start-up leaves a cache file of its own; the pause must write one afresh.
    for (const auto& name : CacheFiles())
        std::filesystem::remove(std::filesystem::path(Platform::DataRoot::PersistentDataPath()) / name);
    ASSERT_TRUE(CacheFiles().empty());
    CoreEvents::highPriorityOnApplicationPause.Subscribe([this](bool p) { Look(p ? "high pause" : "high resume"); });
    CoreEvents::lowPriorityOnApplicationPause.Subscribe([this](bool p) { Look(p ? "low pause" : "low resume"); });
    CoreEvents::highPriorityOnApplicationQuit.Subscribe([this] { Look("high quit"); });
    CoreEvents::lowPriorityOnApplicationQuit.Subscribe([this] { Look("low quit"); });

    Engine::Runtime::Instance().Pause(true);
    // The packaged document's three reminders, one, three and seven days on, in its texts.
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 3u);
    std::vector<int64_t> delays;
    for (const auto& n : scheduled) {
        delays.push_back(n.delaySeconds);
        EXPECT_NE(n.title, "-KEY NOT FOUND-");
        EXPECT_NE(n.body, "-KEY NOT FOUND-");
    }
    EXPECT_EQ(delays, (std::vector<int64_t>{86400, 259200, 604800}));

    Engine::Runtime::Instance().Pause(false);
    Engine::Runtime::Instance().Quit();
    EXPECT_EQ(m_seen, (std::vector<Seen>{{"high pause", false, 0},
                                         {"low pause", true, 3},
                                         {"high resume", true, 3},
                                         {"low resume", true, 0},
                                         {"high quit", true, 0},
                                         {"low quit", true, 0}}));
    EXPECT_EQ(LocalNotifications::CancelAllCount(), 2) << "once at start-up, once on resume; not on quit";
}

}  // namespace
