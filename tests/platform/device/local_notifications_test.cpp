// The schedule file follows what is scheduled and is written only when its
// text changes.

#include "platform/device/local_notifications.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/storage/data_root.h"
#include "platform/storage/file_system.h"
#include "tests/support/file_write_probe.h"
#include "tests/support/temp_dir.h"

namespace {

using Platform::LocalNotifications;

// Gives each test its own data root in a temporary directory, so the schedule file starts out
// absent.
class LocalNotificationsTest : public ::testing::Test {
protected:
    // The root is set before the reset, so whatever the notifications do from here on concerns the
    // temporary directory. TearDown goes the opposite way and gives the root back last.
    void SetUp() override {
        Platform::DataRoot::SetRoot(m_dir.Path());
        LocalNotifications::Reset();
    }
    void TearDown() override {
        LocalNotifications::Reset();
        Platform::DataRoot::Reset();
    }
    std::string SchedulePath() const {
        return Platform::DataRoot::PersistentDataPath() + "/" + LocalNotifications::SCHEDULE_FILE;
    }
    // An empty optional means the file could not be read, which differs from "", the text of an
    // empty schedule.
    std::optional<std::string> ScheduleText() const { return Platform::FileSystem::ReadTextFile(SchedulePath()); }
    // Title is the one thing that varies; the returned id is what Cancel takes.
    static int32_t Schedule(const std::string& title) {
        return LocalNotifications::Schedule(3600, title, "body", {0.0f, 0.0f, 0.0f, 1.0f}, "", true);
    }

    TestSupport::TempDir m_dir{"heist-notifications"};
};

TEST_F(LocalNotificationsTest, TheFileIsWrittenOnlyWhenItsTextChanges) {
    // No file yet: the first cancel writes the empty schedule.
    LocalNotifications::CancelAll();
    ASSERT_EQ(ScheduleText(), "");
    // Created after the first cancel, so that initial write is not counted.
    TestSupport::FileWriteProbe probe(SchedulePath());

    struct Step {
        const char* what;
        void (*run)();
        int writes;
    };
    // Static because the steps are captureless lambdas, as a plain function pointer requires, and
    // later steps need the id that the "schedule" step stored.
    static int32_t s_id = 0;
    const Step steps[] = {
        {"cancel all, nothing scheduled", [] { LocalNotifications::CancelAll(); }, 0},
        {"cancel all again", [] { LocalNotifications::CancelAll(); }, 0},
        {"schedule", [] { s_id = Schedule("first"); }, 1},
        {"cancel an unknown id", [] { LocalNotifications::Cancel(s_id + 100); }, 0},
        {"cancel the scheduled one", [] { LocalNotifications::Cancel(s_id); }, 1},
        {"cancel all, nothing scheduled", [] { LocalNotifications::CancelAll(); }, 0},
    };
    for (const Step& step : steps) {
        step.run();
        // The expected number is per step, not a running total: "schedule" expects 1 and the step
        // after it expects 0, so reading the probe also starts a new count.
        EXPECT_EQ(probe.Writes(), step.writes) << step.what;
    }
    EXPECT_EQ(ScheduleText(), "");
    // Calls are counted even when they write nothing: one before the probe and three in the table.
    EXPECT_EQ(LocalNotifications::CancelAllCount(), 4);
}

TEST_F(LocalNotificationsTest, ANewRunComparesWithTheFileItFinds) {
    Schedule("left over");
    // A copy of the text is enough here; it proves the file is not empty before the new run
    // begins.
    const std::optional<std::string> leftOver = ScheduleText();
    ASSERT_TRUE(leftOver && !leftOver->empty());

    // A new run: the previous run's schedule is in the file, so clearing writes.
    LocalNotifications::Reset();
    // Starting the probe after Schedule leaves the clearing as the single write it can see.
    TestSupport::FileWriteProbe probe(SchedulePath());
    LocalNotifications::CancelAll();
    EXPECT_EQ(probe.Writes(), 1);
    EXPECT_EQ(ScheduleText(), "");

    // Another run finds the empty schedule already written and leaves it.
    LocalNotifications::Reset();
    LocalNotifications::CancelAll();
    EXPECT_EQ(probe.Writes(), 0);
    EXPECT_EQ(ScheduleText(), "");
}

}  // namespace
