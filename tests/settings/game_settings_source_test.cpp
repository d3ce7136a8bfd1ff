// Where the current settings document came from: a success delivered inside
// the request itself is the cache's fresh copy, not an answer of the back end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/clock.h"
#include "settings/manager/game_settings_manager.h"
#include "tests/settings/settings_manager_fixture.h"

namespace {

using SVGameSettings::GameSettings::GameSettingsManager;

// The device and the back end a minute after the fixture's settings record was last updated, so
// the cached copy is young.
class SettingsSourceTest : public SettingsTest::SettingsManagerFixture {
protected:
    static constexpr int64_t FIXTURE_UPDATED_ON = 1700000500000;

    void SetUp() override {
        SettingsManagerFixture::SetUp();
        int64_t now = FIXTURE_UPDATED_ON + 60000;
        const int64_t real = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        Platform::Clock::SetNowSource([now] { return now; });
        m_backend.SetServerTimeOffset(now - real);
    }
};

TEST_F(SettingsSourceTest, AFreshCachedCopyDeliveredAsSuccessCountsAsTheCache) {
    StartManager(nullptr);
    m_manager->GetGameSettings();
    ASSERT_TRUE(RunUntil([this] { return !m_manager->RequestSent(); }));
    ASSERT_EQ(m_manager->GetSource(), GameSettingsManager::Source::BackEnd);
    m_backend.ClearRequests();

    // With settings in hand the request allows a young cached copy: the answer just cached is one.
    m_manager->RequestGameSettings();
    EXPECT_FALSE(m_manager->RequestSent()) << "answered inside the request";
    EXPECT_TRUE(SeenOn("/games-settings").empty());
    EXPECT_EQ(m_manager->GetSource(), GameSettingsManager::Source::Cache);
}

}  // namespace
