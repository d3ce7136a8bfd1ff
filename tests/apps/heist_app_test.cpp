// The heist program: options, exit codes, and a short run that boots the
// service layer, pauses, quits and reports, keeping its data across runs.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
    int exitCode = -1;
    std::string output;
};

RunResult RunHeist(const std::string& args) {
    RunResult r;
    const std::string command = std::string(HEIST_BINARY) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) r.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(HeistApp, BadOptionsExitWithStatusTwoAndSayWhy) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"--seconds", "--seconds needs a value"},
        {"--seconds abc", "--seconds wants a number"},
        {"--seconds -1", "--seconds wants a number"},
        {"--data-dir", "--data-dir needs a value"},
        {"--server ftp://host", "--server wants an address"},
        {"--server http://", "--server wants an address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = RunHeist(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(HeistApp, HelpListsTheOptions) {
    RunResult r = RunHeist("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--data-dir", "--seconds", "--offline", "--server", "--help"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

TEST(HeistApp, ShortRunsBootReportAndKeepTheirDataAcrossRuns) {
    TestSupport::TempDir dir("heist-app");
    const std::string args = "--data-dir " + dir.Path() + " --seconds 0.1 --offline";
    RunResult first = RunHeist(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("offline"), std::string::npos);
    EXPECT_NE(first.output.find("modules started: Debugger SaveDataManager UseStatsManager AppDelegateBlarevox "
                                    "DeviceSettingsManager CoreUI SVInputController NetworkSettingsManager "
                                    "LocalPushNotification CoreAccess ClientABTestSystem Server PlayerHandler "
                                    "TextManager GameSettingsManager AudioManager HapticsManager\n"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("boots: 1,"), std::string::npos) << first.output;
    // The menu music on the packaged mixer, and the pause, resume and quit fan-outs in order.
    EXPECT_NE(first.output.find("audio: 13 channels, snapshot All, music MusicMenu (30.0 s clip, looping)"),
              std::string::npos)
        << first.output;
    const size_t pause = first.output.find("\npause: CoreEvents.highPriorityOnApplicationPause "
                                           "UseStatsManager.DoOnApplicationPause SaveDataManager.SaveToDisk "
                                           "Server.DoOnApplicationPause LocalPushNotification.DoOnApplicationPause "
                                           "CoreEvents.lowPriorityOnApplicationPause\n");
    const size_t resume = first.output.find("\nresume: CoreEvents.highPriorityOnApplicationPause "
                                            "UseStatsManager.DoOnApplicationPause Server.DoOnApplicationPause");
    const size_t quit = first.output.find("\nquit: CoreEvents.highPriorityOnApplicationQuit SaveDataManager.SaveToDisk "
                                          "Server.DoOnApplicationQuit CoreEvents.lowPriorityOnApplicationQuit\n");
    ASSERT_NE(pause, std::string::npos) << first.output;
    ASSERT_NE(resume, std::string::npos) << first.output;
    ASSERT_NE(quit, std::string::npos) << first.output;
    EXPECT_LT(pause, resume);
    EXPECT_LT(resume, quit);
    // The settings document's three reminders while paused, none left after the resume.
    EXPECT_NE(first.output.find("notifications: 3 scheduled while paused, 0 left scheduled"), std::string::npos)
        << first.output;

    RunResult second = RunHeist(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("boots: 2,"), std::string::npos) << second.output;
}

}  // namespace
