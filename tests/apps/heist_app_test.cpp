// The heist program: options, exit codes, and a short run that boots the
// service layer, pauses, quits and reports, keeping its data across runs; the
// data-directory lock, quitting on signals, and the report of what the back
// end was asked and answered.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/backend_fixtures.h"
#include "tests/support/loopback/loopback_backend.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

// Runs the built program as a child process and judges it by its exit code, its printed report and
// the files it leaves. HeistProcess starts the child and collects both output streams through one
// pipe; RunHeist does this from start to end, while the lock and signal test keeps the process
// object to act on a running child. Tests that boot the program give it a temporary data
// directory, and reuse that directory when they need state from an earlier run. Most runs are
// offline; the back-end tests pass the address of a loopback server living in the test process.
extern char** environ;

namespace {

struct RunResult {
    int exitCode = -1;  // -1 when the program did not exit by itself
    std::string output;
};

// The built program running with its stdout and stderr on one pipe.
class HeistProcess {
public:
    // No test waits longer than this for the program to print or end.
    static constexpr std::chrono::seconds WAIT_LIMIT{120};

    explicit HeistProcess(const std::vector<std::string>& args) {
        int fds[2];
        // Close-on-exec keeps the pipe's two original descriptors out of the new program; the
        // copies made for stdout and stderr do not carry the flag. If the pipe cannot be made, pid
        // and descriptor stay -1 and Finish returns exit code -1 with no output.
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<std::string> argv{HEIST_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        // The pointers lead into the strings of argv, so argv must not change or go away before
        // the spawn. The list has to end with a null pointer.
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        // posix_spawn returns an error number instead of setting errno, and the pid is not to be
        // relied on after a failure. Setting it to -1 keeps the destructor from signalling some
        // other process.
        if (::posix_spawn(&m_pid, HEIST_BINARY, &actions, nullptr, cargs.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's write end has just been closed. Were it still open, reading would never
        // reach the end of the output, even after the child had gone.
        m_fd = fds[0];
    }
    // Ends a child that Finish has not reaped, for instance when an ASSERT leaves the test early.
    // The wait after the kill keeps it from staying behind as a zombie.
    ~HeistProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    HeistProcess(const HeistProcess&) = delete;
    HeistProcess& operator=(const HeistProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_output; }

    // Reads until `text` was printed; false when the program ended first or the wait limit passed.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        // Searches everything read so far, so text that arrived earlier counts at once, and text
        // split over two reads is still found.
        while (m_output.find(text) == std::string::npos) {
            if (!ReadSome(deadline)) return false;
        }
        return true;
    }
    // Reads to the end and reaps the program (killed past the wait limit).
    RunResult Finish() {
        const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
        // Ends at the end of the output, on a read error or at the deadline. Emptying the pipe
        // before waiting matters: a child blocked on a full pipe would never exit.
        while (ReadSome(deadline)) {
        }
        RunResult r;
        if (m_pid <= 0) return r;
        // Output can also end before the deadline, and then the child is left to exit by itself.
        // Past the deadline it is killed, so the wait below cannot hang on it.
        if (std::chrono::steady_clock::now() >= deadline) ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        // Marks the child as reaped, so the destructor does not send a signal to a pid the system
        // may have given to another process.
        m_pid = -1;
        // Death by a signal gives -1. An expected 143 or 130 therefore means that the program
        // caught the signal and exited with that status itself.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = m_output;
        return r;
    }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        if (m_fd < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond counts as no time left. This also
        // keeps a negative value from poll, which would wait without limit.
        if (left.count() <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        // A timeout gives 0 and an error -1, and both end the reading. A closed write end makes
        // poll return as well, and then the read gives 0 bytes.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        std::array<char, 4096> buffer{};
        const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
        if (n <= 0) return false;
        // The length is passed because read does not terminate the buffer.
        m_output.append(buffer.data(), static_cast<size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_output;
};

// The temporary process object lives until the whole expression is done, so the result is copied
// out before its destructor runs.
RunResult RunHeist(const std::vector<std::string>& args) { return HeistProcess(args).Finish(); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Splits at line breaks without adding an empty item for a final one: "a\nb\n" gives two lines,
// "a\n\nb" gives three with an empty one in the middle. Text after the last break still counts as
// a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(HeistApp, BadOptionsExitWithStatusTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Hexadecimal, exponent, inf and nan forms are all accepted by the C library's strtod, so
    // these rows hold the option to a stricter reading. 86401 is a plain decimal and still
    // refused, which shows an upper bound. Values are tried both after a space and after an equals
    // sign, since both forms must give the same refusal.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "abc"}, "--seconds wants a decimal number"},
        {{"--seconds", "-1"}, "--seconds wants a decimal number"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--server", "ftp://host"}, "--server wants an address"},
        {{"--server", "http://"}, "--server wants an address"},
        // A value that is the next option is no value.
        {{"--data-dir", "--offline"}, "--data-dir needs a value, not the option '--offline'"},
        {{"--seconds", "--offline"}, "--seconds needs a value, not the option '--offline'"},
        {{"--data-dir=--offline"}, "--data-dir needs a value, not the option '--offline'"},
        // Plain decimals only.
        {{"--seconds", "0x10"}, "--seconds wants a decimal number"},
        {{"--seconds", "1e3"}, "--seconds wants a decimal number"},
        {{"--seconds", "inf"}, "--seconds wants a decimal number"},
        {{"--seconds", "nan"}, "--seconds wants a decimal number"},
        {{"--seconds", "86401"}, "--seconds wants a decimal number"},
        {{"--seconds="}, "--seconds wants a decimal number"},
        {{"--seconds=0x10"}, "--seconds wants a decimal number"},
        {{"--data-dir="}, "--data-dir needs a directory"},
        {{"--server=ftp://host"}, "--server wants an address"},
        {{"--offline=yes"}, "--offline takes no value"},
        {{"--bogus=1"}, "unknown option '--bogus=1'"},
    };
    for (const auto& c : cases) {
        // Names the arguments of the row in a failure message; a row with one argument has no
        // second element to add.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        RunResult r = RunHeist(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Contains(r.output, c.message)) << r.output;
    }
}

TEST(HeistApp, HelpListsTheOptions) {
    RunResult r = RunHeist({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"--data-dir", "--seconds", "--offline", "--server", "--help"})
        EXPECT_TRUE(Contains(r.output, option)) << option;
}

TEST(HeistApp, ValuesWorkAfterASpaceAndAfterAnEqualsSign) {
    TestSupport::TempDir dir("heist-app");
    struct Case {
        std::vector<std::string> args;
        std::string dataDir;
    };
    // "0.1" and ".1" must both be read as the same time, printed as 0.10. The two rows use
    // different directories, so the second cannot pass on what the first one created.
    const Case cases[] = {
        {{"--data-dir", dir.File("spaced"), "--seconds", "0.1", "--offline"}, dir.File("spaced")},
        {{"--data-dir=" + dir.File("equals"), "--seconds=.1", "--offline"}, dir.File("equals")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDir);
        RunResult r = RunHeist(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(Contains(r.output, "running for 0.10 s")) << r.output;
        // The line break in the expected text makes the match cover the whole path and not just
        // its beginning.
        EXPECT_TRUE(Contains(r.output, "data directory: " + c.dataDir + "\n")) << r.output;
        struct stat info {};
        // The folder on disk shows that the directory named in the report is the one really used.
        EXPECT_EQ(::stat((c.dataDir + "/persistent").c_str(), &info), 0);
    }
}

TEST(HeistApp, ShortRunsBootReportAndKeepTheirDataAcrossRuns) {
    TestSupport::TempDir dir("heist-app");
    const std::vector<std::string> args{"--data-dir", dir.Path(), "--seconds", "0.1", "--offline"};
    RunResult first = RunHeist(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("offline"), std::string::npos);
    // The list is matched up to its line break, so an added, missing or reordered module fails
    // here and the text must be updated with it.
    EXPECT_NE(first.output.find("modules started: Debugger SaveDataManager UseStatsManager AppDelegateBlarevox "
                                    "DeviceSettingsManager CoreUI SVInputController NetworkSettingsManager "
                                    "LocalPushNotification CoreAccess ClientABTestSystem Server PlayerHandler "
                                    "TextManager GameSettingsManager AnalyticsHandler AnalyticsManager GDPRManager MarketAccess MarketManager "
                                    "AudioManager HapticsManager\n"),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("boots: 1,"), std::string::npos) << first.output;
    // The menu music on the packaged mixer, and the pause, resume and quit fan-outs in order.
    EXPECT_NE(first.output.find("audio: 13 channels, snapshot All, music MusicMenu (30.0 s clip, looping)"),
              std::string::npos)
        << first.output;
    // The leading line break ties the match to the start of a report line. The order of the names
    // is the order of the calls: the save to disk comes after the analytics calls and before the
    // server's.
    const size_t pause = first.output.find("\npause: AnalyticsManager.AppSuspendHasBegun CoreEvents.highPriorityOnApplicationPause "
                                           "UseStatsManager.DoOnApplicationPause AnalyticsHandler.DoOnApplicationPause "
                                           "AnalyticsManager.DoOnApplicationPause "
                                           "SaveDataManager.SaveToDisk GDPRManager.DoOnApplicationPause "
                                           "Server.DoOnApplicationPause LocalPushNotification.DoOnApplicationPause "
                                           "CoreEvents.lowPriorityOnApplicationPause\n");
    const size_t resume = first.output.find("\nresume: AnalyticsManager.AppSuspendHasBegun CoreEvents.highPriorityOnApplicationPause "
                                            "UseStatsManager.DoOnApplicationPause AnalyticsHandler.DoOnApplicationPause "
                                            "AnalyticsManager.DoOnApplicationPause "
                                            "GDPRManager.DoOnApplicationPause Server.DoOnApplicationPause");
    // On quit the save to disk precedes the analytics and server calls, unlike on pause, where the
    // analytics calls come first.
    const size_t quit = first.output.find("\nquit: AnalyticsManager.AppSuspendHasBegun CoreEvents.highPriorityOnApplicationQuit "
                                          "SaveDataManager.SaveToDisk AnalyticsHandler.DoOnApplicationQuit "
                                          "AnalyticsManager.DoOnApplicationQuit Server.DoOnApplicationQuit CoreEvents.lowPriorityOnApplicationQuit\n");
    ASSERT_NE(pause, std::string::npos) << first.output;
    ASSERT_NE(resume, std::string::npos) << first.output;
    ASSERT_NE(quit, std::string::npos) << first.output;
    // The positions in the output serve as times: the pause must be reported before the resume,
    // and the resume before the quit. This works only after the ASSERTs have ruled out a missing
    // line.
    EXPECT_LT(pause, resume);
    EXPECT_LT(resume, quit);
    // The settings document's three reminders while paused, none left after the resume.
    EXPECT_NE(first.output.find("notifications: 3 scheduled while paused, 0 left scheduled"), std::string::npos)
        << first.output;
    // Offline: the back end is not named, and the player creation waits unsent.
    EXPECT_TRUE(Contains(first.output, "\nback end: offline\n")) << first.output;
    EXPECT_TRUE(Contains(first.output, "\nrequest POST users: never sent, still waiting to be sent at quit\n"))
        << first.output;

    // The same arguments and so the same directory: the boot counter reaches 2 only if the first
    // run saved it.
    RunResult second = RunHeist(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("boots: 2,"), std::string::npos) << second.output;
}

// The packaged level list as worlds with their scenes, and the first stage
// loaded on a fresh data directory and again on the next run.
TEST(HeistApp, TheReportNamesTheWorldsAndTheStageLoaded) {
    TestSupport::TempDir dir("heist-app");
    const std::vector<std::string> args{"--data-dir", dir.Path(), "--seconds", "0.5", "--offline"};
    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(run);
        RunResult r = RunHeist(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // Worlds and scenes are compared as one full line, so a change to the packaged level list
        // has to be followed here.
        EXPECT_TRUE(Contains(r.output, "\nworlds: 2 (world 0: Level_01 Level_02 Level_03; world 1: Level_04 Level_05)\n"))
            << r.output;
        EXPECT_TRUE(Contains(r.output, "\nstage loaded: world 0, stage 0, scene Level_01\n")) << r.output;
    }
}

// The report's dynamic difficulty level and stage earnings on a fresh device: the packaged
// settings' first stage (20 + 4 x 1), then a copy of the assets whose stage pays 10.2 flat,
// rounded up.
TEST(HeistApp, TheReportGivesTheDifficultyLevelAndWhatAStagePays) {
    TestSupport::TempDir dir("heist-app");
    RunResult packaged = RunHeist({"--data-dir", dir.File("packaged"), "--seconds", "0.1", "--offline"});
    ASSERT_EQ(packaged.exitCode, 0) << packaged.output;
    EXPECT_TRUE(Contains(packaged.output, "\ndynamic difficulty: level 0\n")) << packaged.output;
    EXPECT_TRUE(Contains(packaged.output, "\nstage earnings: 24 (end stage of world 0: 150)\n")) << packaged.output;

    const char* assets = std::getenv("HEIST_ASSETS_DIR");
    // An unset or empty variable falls back to the path fixed at build time.
    if (!assets || !*assets) assets = HEIST_ASSETS_DIR;
    const std::string copy = dir.File("assets");
    // The whole tree is copied, because the settings are changed below and the packaged assets
    // must stay as they are.
    std::filesystem::copy(assets, copy, std::filesystem::copy_options::recursive);
    const std::string settingsPath = copy + "/Settings/GameSettings.json";
    std::string settings;
    {
        std::ifstream in(settingsPath);
        settings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Matched as text, spacing included, so a mere reformatting of the settings file also stops
    // the test at the next check.
    const std::string from = "\"stageBase\": 20.0, \"stageMulti\": 4.0";
    const size_t at = settings.find(from);
    ASSERT_NE(at, std::string::npos) << "the packaged earnings changed: update this test";
    // With a multiplier of 0 the sum is 10.2 + 0 x 1 = 10.2. Rounding up gives 11, where rounding
    // to the nearest would give 10.
    settings.replace(at, from.size(), "\"stageBase\": 10.2, \"stageMulti\": 0");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(settingsPath) << settings;
    TestSupport::ScopedEnv env({"HEIST_ASSETS_DIR"});
    ::setenv("HEIST_ASSETS_DIR", copy.c_str(), 1);
    // The child inherits this process's environment, so the variable has to be set before this
    // call. The fresh data directory keeps the first run's saved state out of the result.
    RunResult tuned = RunHeist({"--data-dir", dir.File("tuned"), "--seconds", "0.1", "--offline"});
    ASSERT_EQ(tuned.exitCode, 0) << tuned.output;
    EXPECT_TRUE(Contains(tuned.output, "\nstage earnings: 11 (end stage of world 0: 150)\n")) << tuned.output;
}

// Where no data directory can be had, the run stops before start-up with one line naming it.
// The outside services' stand-ins as a run leaves them: the router starts
// the three services, the game's scene component starts the game-analytics
// and social services again; the deployment's attribution key appears
// nowhere in the output or the data directory.
TEST(HeistApp, ARunStartsTheOutsideAnalyticsServicesAndNeverShowsTheAttributionKey) {
    TestSupport::TempDir dir("heist-app");
    RunResult r = RunHeist({"--data-dir", dir.Path(), "--seconds", "0.2", "--offline"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "\nanalytics providers: Tenjin GA Facebook\n")) << r.output;
    EXPECT_TRUE(Contains(r.output, "\nanalytics named events: ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "\nanalytics records: ")) << r.output;

    std::ifstream log(dir.Path() + "/persistent/outside_services.log");
    ASSERT_TRUE(log) << "the stand-ins' call log";
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    // Counts whole lines that are equal, not lines that merely contain the text.
    const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(count("attribution: GetInstance (started)"), 1);
    EXPECT_EQ(count("attribution: Connect"), 1);
    // The attribution service is started once, by the router alone, while this one and the social
    // service are each started from two places.
    EXPECT_EQ(count("game-analytics: Initialize"), 2) << "router and scene component";
    EXPECT_EQ(count("social: Init"), 2) << "router and scene component";

    // The packaged key, read from the asset the run used.
    const char* assets = std::getenv("HEIST_ASSETS_DIR");
    if (!assets || !*assets) assets = HEIST_ASSETS_DIR;
    std::ifstream config(std::string(assets) + "/Configs/AttributionSettings.json");
    std::string text((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    const size_t at = text.find("\"apiKey\"");
    ASSERT_NE(at, std::string::npos);
    // Searching from the colon skips the quote that closes the name. In "apiKey": "abc" the next
    // quote opens the value, and the text up to the following quote is abc.
    const size_t open = text.find('"', text.find(':', at));
    const std::string key = text.substr(open + 1, text.find('"', open + 1) - open - 1);
    // Guards the checks that follow. Had the search cut out a wrong piece of text, it would be
    // found nowhere and the test would pass without proving anything.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_FALSE(Contains(r.output, key));
    // Walks the directory after the run has ended, so saves and logs written at quit are covered,
    // the service call log included.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        if (!entry.is_regular_file()) continue;
        // Binary mode, since a saved file need not be text; the whole content is searched byte for
        // byte.
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content.find(key), std::string::npos) << entry.path();
    }
}

TEST(HeistApp, AnUnusableDataDirectoryEndsTheRunWithOneLineNamingIt) {
    TestSupport::TempDir dir("heist-app");
    const std::string file = dir.File("a-file");
    std::ofstream(file) << "not a directory";
    // This directory itself can be used, but the name of the folder needed inside it is taken by a
    // plain file.
    const std::string blockedPersistent = dir.File("blocked");
    ::mkdir(blockedPersistent.c_str(), 0700);
    std::ofstream(blockedPersistent + "/persistent") << "not a directory";
    struct Case {
        std::string dataDir;
        const char* reason;
    };
    // Each row fails at another step: the path is a file, a parent is a file, the directory cannot
    // be created, or the inner folder is blocked. None of them relies on permission bits, which
    // would not stop a run as root.
    const Case cases[] = {
        {file, "it is not a directory"},
        {file + "/below", "cannot reach it"},
        {"/proc/heist-data", "cannot create it"},
        {blockedPersistent, "persistent is not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataDir);
        RunResult r = RunHeist({"--data-dir", c.dataDir, "--offline", "--seconds", "0"});
        EXPECT_EQ(r.exitCode, 1);
        const std::vector<std::string> lines = Lines(r.output);
        // Exactly one line means that no start-up output came before the refusal. The check also
        // has to precede the access to the first line.
        ASSERT_EQ(lines.size(), 1u) << r.output;
        EXPECT_TRUE(Contains(lines[0], "heist: cannot use the data directory " + c.dataDir + ": ")) << r.output;
        EXPECT_TRUE(Contains(lines[0], c.reason)) << r.output;
    }
}

// A second run on a locked directory leaves at once naming the holder; SIGINT
// and SIGTERM end a run as a quit does: fan-outs, flush, report, status 128 + signal.
TEST(HeistApp, TheDataDirectoryIsLockedAndQuitSignalsEndTheRunInOrder) {
    struct Case {
        int signal;
        int exitCode;
        const char* name;
    };
    // The statuses are 128 plus the signal number: 128 + 15 = 143 for SIGTERM and 128 + 2 = 130
    // for SIGINT.
    const Case cases[] = {{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir("heist-app");
        // 600 seconds is longer than the 120-second wait limit, so the run can end in time only
        // through the signal.
        HeistProcess first({"--data-dir", dir.Path(), "--seconds", "600", "--offline"});
        // Waits until the first run is under way. A second run started sooner could take the lock
        // itself, and the signal could arrive before start-up was done.
        ASSERT_TRUE(first.WaitFor("running for")) << first.Output();

        RunResult second = RunHeist({"--data-dir", dir.Path(), "--seconds", "0", "--offline"});
        EXPECT_EQ(second.exitCode, 2);
        // The whole output is compared, so the refused run prints nothing else. The pid must be
        // that of the first process, which is still alive here.
        EXPECT_EQ(second.output, "heist: the data directory " + dir.Path() + " is in use by another heist (pid " +
                                     std::to_string(first.Pid()) + ")\n");

        ::kill(first.Pid(), c.signal);
        RunResult quit = first.Finish();
        EXPECT_EQ(quit.exitCode, c.exitCode) << quit.output;
        EXPECT_TRUE(Contains(quit.output, std::string(", quit on ") + c.name + "\n")) << quit.output;
        EXPECT_TRUE(Contains(quit.output, "\npause: AnalyticsManager.AppSuspendHasBegun "
                                          "CoreEvents.highPriorityOnApplicationPause"))
            << quit.output;
        EXPECT_TRUE(Contains(quit.output, "\nquit: AnalyticsManager.AppSuspendHasBegun "
                                          "CoreEvents.highPriorityOnApplicationQuit SaveDataManager.SaveToDisk"))
            << quit.output;
        EXPECT_TRUE(Contains(quit.output, "boots: 1,")) << quit.output;

        // The lock went with the first run, and its counters were saved.
        RunResult next = RunHeist({"--data-dir", dir.Path(), "--seconds", "0", "--offline"});
        EXPECT_EQ(next.exitCode, 0) << next.output;
        // Two boots and not three: the run turned away by the lock has not touched the counters.
        EXPECT_TRUE(Contains(next.output, "boots: 2, sessions: 2,")) << next.output;
    }
}

// The report names the environment and address in use and, per request, what
// was sent and answered, how it failed and what was still waiting at quit.
class HeistAgainstBackEnd : public ::testing::Test {
protected:
    void SetUp() override {
        m_backend.SetFixturesDir(TestSupport::BackendFixturesDir());
        // The server is up before a test asks for its address, which then goes to the program on
        // its command line.
        ASSERT_TRUE(m_backend.Start());
    }
    RunResult Run(double seconds = 2.0) {
        // to_string writes a plain decimal such as 2.000000, which the option accepts.
        return RunHeist({"--data-dir", m_dir.Path(), "--seconds", std::to_string(seconds), "--server",
                         m_backend.BaseUri()});
    }
    std::string Address() const { return m_backend.BaseUri(); }

    // One directory for the whole test, so repeated calls of Run see what the earlier run saved.
    // The cache and environment tests depend on this.
    TestSupport::TempDir m_dir{"heist-app"};
    TestSupport::LoopbackBackend m_backend;
};

TEST_F(HeistAgainstBackEnd, EachAnswerOfTheBackEndShowsInTheReport) {
    using TestSupport::ScriptedAnswer;
    struct Case {
        const char* name;
        ScriptedAnswer script;
        std::vector<std::string> expected;
    };
    // The final 0 keeps the answer in force for the whole run, whereas the 421 test passes 2 and
    // gets exactly two such answers.
    auto every = [](int status) { return ScriptedAnswer::Status("", "", status, 0); };
    // A 500 finishes the request as failed. The other statuses pause the queue and leave the
    // request open in two ways: after 426 and 423 it still counts as waiting for its answer, after
    // 503 and 202 as waiting to be sent again. The hung row delays its answer by ten minutes, far
    // beyond the two-second run.
    const Case cases[] = {
        {"500", every(500),
         {"back end: LIVE at ", "request POST users: sent once, answered 500 once, failed with code 500 once"}},
        {"426", every(426),
         {", request queue paused\n",
          "request POST users: sent once, answered 426 once, still waiting for its answer at quit\n"}},
        {"423", every(423),
         {", request queue paused\n",
          "request POST users: sent once, answered 423 once, still waiting for its answer at quit\n"}},
        {"503", every(503),
         {", request queue paused\n",
          "request POST users: sent once, answered 503 once, still waiting to be sent at quit\n"}},
        {"202", every(202),
         {", request queue paused\n",
          "request POST users: sent once, answered 202 once, still waiting to be sent at quit\n"}},
        {"hung", ScriptedAnswer::Delay("", "", std::chrono::minutes(10), 0),
         {"request POST users: sent once, still waiting for its answer at quit\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row instead of the fixture's, so a request left open by one row
        // is not carried into the next.
        TestSupport::TempDir dir("heist-app");
        // Removes the previous row's answer first, so only the script of this row is active.
        m_backend.ClearScripts();
        m_backend.Script(c.script);
        RunResult r = RunHeist({"--data-dir", dir.Path(), "--seconds", "2", "--server", Address()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        for (const std::string& line : c.expected) EXPECT_TRUE(Contains(r.output, line)) << line << "\n" << r.output;
        EXPECT_TRUE(Contains(r.output, Address())) << r.output;
        // No row delivers settings, so the report must not name the back end as their source.
        EXPECT_FALSE(Contains(r.output, "settings from: back end")) << r.output;
    }
    m_backend.ClearScripts();
}

TEST_F(HeistAgainstBackEnd, AnUnreachableBackEndShowsTheMissingAnswersAndWhy) {
    const std::string address = m_backend.BaseUri();
    // Stopped only after the address was read, so the program is given an address at which nothing
    // listens any more.
    m_backend.Stop();
    RunResult r = Run();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "back end: LIVE at " + address + "\n")) << r.output;
    // The number of sends is left open, since only the missing answer and its reason are under
    // test.
    EXPECT_TRUE(Contains(r.output, "request POST users: sent ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "no answer ")) << r.output;
    EXPECT_TRUE(Contains(r.output, "Couldn't connect to server")) << r.output;
    EXPECT_TRUE(Contains(r.output, "still waiting for its answer at quit\n")) << r.output;
}

// A later run whose requests all fail reads the settings from its cache, and says so.
TEST_F(HeistAgainstBackEnd, SettingsComeFromTheCacheWhenNoAnswerWasAccepted) {
    // This run fills the settings cache in the shared directory; without it the failing run below
    // would have nothing to fall back on.
    RunResult healthy = Run();
    ASSERT_EQ(healthy.exitCode, 0) << healthy.output;
    EXPECT_TRUE(Contains(healthy.output, "request POST users: sent once, answered 200 once, finished once\n"))
        << healthy.output;
    EXPECT_TRUE(Contains(healthy.output, "request GET games-settings: sent once, answered 200 once, finished once\n"))
        << healthy.output;
    EXPECT_TRUE(Contains(healthy.output, "settings from: back end\n")) << healthy.output;

    m_backend.Script(TestSupport::ScriptedAnswer::Status("", "", 500, 0));
    RunResult failing = Run();
    ASSERT_EQ(failing.exitCode, 0) << failing.output;
    // Each failure lets the next read ask again; the game's per-frame readers (the control hint,
    // once a burglar is registered) read on, so the count of sends depends on the frames run.
    const std::size_t settingsLine = failing.output.find("request GET games-settings: sent ");
    ASSERT_NE(settingsLine, std::string::npos) << failing.output;
    // Cuts out the one report line, so that the check for a missing 200 looks at the settings
    // request and not at the others.
    const std::string line = failing.output.substr(settingsLine, failing.output.find('\n', settingsLine) - settingsLine);
    EXPECT_TRUE(Contains(line, "answered 500")) << line;
    EXPECT_TRUE(Contains(line, "failed with code 500")) << line;
    EXPECT_FALSE(Contains(line, "answered 200")) << line;
    EXPECT_TRUE(Contains(failing.output, "settings from: cache\n")) << failing.output;
    m_backend.ClearScripts();
}

// After two 421 answers the test environment is the one in use, also at the next start.
TEST_F(HeistAgainstBackEnd, TheSavedEnvironmentIsTheOneReported) {
    m_backend.Script(TestSupport::ScriptedAnswer::Status("", "", 421, 2));
    RunResult first = Run(3.0);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(Contains(first.output, "back end: STAGING at " + Address() + "\n")) << first.output;
    // The counts add up: two answers of 421 and then one of 200 make three sends, and the request
    // finishes once.
    EXPECT_TRUE(Contains(first.output, "request POST users: sent 3 times, answered 200 once, answered 421 2 times, finished once\n"))
        << first.output;
    // The two scripted answers are used up by now, so the environment named here can only come
    // from what the first run saved.
    RunResult second = Run(0.1);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(Contains(second.output, "back end: STAGING at " + Address() + "\n")) << second.output;
}


// ---- heist --script ----

std::string ScriptsDir() { return std::string(HEIST_ASSETS_DIR) + "/../tests/fixtures/scripts"; }

// The stream is a temporary and closes before the path is returned, so the program finds the
// complete script.
std::string WriteScript(const TestSupport::TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.File(name);
    std::ofstream(path) << text;
    return path;
}

// The packaged playerStartSpeed, read from the default settings as shipped.
double PackagedStartSpeed() {
    std::ifstream in(std::string(HEIST_ASSETS_DIR) + "/Settings/GameSettings.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("\"playerStartSpeed\":");
    // A missing setting gives 0, which the caller refuses before it compares distances.
    if (at == std::string::npos) return 0.0;
    // atof skips the blanks after the colon and stops at the first character that is not part of
    // the number.
    return std::atof(text.c_str() + at + std::strlen("\"playerStartSpeed\":"));
}

TEST(HeistScript, TheLevel01WalkShowsTheStageAndRepeatsOnAFreshDevice) {
    TestSupport::TempDir dir("heist-script");
    const std::string script = ScriptsDir() + "/level_01_walk.txt";
    RunResult first = RunHeist({"--offline", "--data-dir", dir.File("d1"), "--script", script});
    RunResult second = RunHeist({"--offline", "--data-dir", dir.File("d2"), "--script", script});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The entire outputs are compared although the data directories differ, so a scripted run may
    // print neither its directory nor anything taken from the wall clock.
    EXPECT_EQ(first.output, second.output) << "a seeded run on engine time repeats";
    const std::vector<std::string> lines = Lines(first.output);
    // The start screen, the fly-in and its end before the game screen, in order.
    auto find = [&lines](const std::string& part) {
        return std::find_if(lines.begin(), lines.end(), [&part](const std::string& l) { return Contains(l, part); });
    };
    const auto start = find(": screen START_SCREEN");
    // The text includes the script's line number, so adding or removing a line above the press in
    // the script changes what is expected here.
    const auto play = find(": press Play (line 6)");
    const auto started = find(": event GameStarted");
    const auto flown = find(": event StartCameraTransitionFinished");
    const auto game = find(": screen GAME_SCREEN");
    // A line that was not found would be the end iterator, which compares as later than every real
    // line. All five must exist before their order means anything.
    for (auto it : {start, play, started, flown, game}) ASSERT_NE(it, lines.end()) << first.output;
    EXPECT_LT(start, play);
    EXPECT_LT(play, started);
    EXPECT_LT(started, flown);
    EXPECT_LT(flown, game);
    EXPECT_TRUE(Contains(first.output, "saved progress: world 0, stage 0")) << first.output;
    // Five seconds of a full forward drag (1.2) at the packaged start speed.
    const auto distance = find("burglar's distance from the stage start: ");
    ASSERT_NE(distance, lines.end());
    // The distance is the last word of the line: the text after the final space is read as a
    // number.
    const double walked = std::atof(distance->c_str() + distance->rfind(' ') + 1);
    // Speed times drag times seconds: a start speed of 5, for example, would give 5 x 1.2 x 5 =
    // 30, and the tolerance of a tenth would allow 27 to 33.
    const double expected = PackagedStartSpeed() * 1.2 * 5.0;
    ASSERT_GT(expected, 0.0);
    EXPECT_NEAR(walked, expected, expected * 0.1);
}

TEST(HeistScript, ARefusedScriptStopsBeforeTheFirstFrameAndSavesNothing) {
    TestSupport::TempDir dir("heist-script");
    struct Case {
        const char* text;
        const char* message;  // after "script FILE:"
    };
    const Case cases[] = {
        {"10 up\n10 dance\n", "2: unknown command 'dance'"},
        {"# far right\n10 down 2000 10\n", "2: point 2000 10 is off the 1080 x 1920 screen"},
        {"20 up\n+1 up\n5 up\n", "3: frame 5 is before the previous line's frame 21"},
        {"wait Nonsense\n", "1: unknown event 'Nonsense'"},
    };
    // Numbers the script and data paths, so that no row finds a directory made by another.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteScript(dir, "bad" + std::to_string(++n) + ".txt", c.text);
        const std::string data = dir.File("data" + std::to_string(n));
        RunResult r = RunHeist({"--offline", "--data-dir", data, "--script", path});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Contains(r.output, "script " + path + ":" + c.message)) << r.output;
        EXPECT_FALSE(Contains(r.output, "frame 1:")) << "no frame ran";
        // The data directory does not even exist, so the script is checked before the directory is
        // created.
        EXPECT_FALSE(std::filesystem::exists(data)) << "nothing saved";
    }
    RunResult missing = RunHeist({"--offline", "--data-dir", dir.File("none"), "--script", dir.File("absent.txt")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(Contains(missing.output, "script " + dir.File("absent.txt") + ": cannot be read")) << missing.output;
}

TEST(HeistScript, AFailedLineEndsTheRunWithItsNumberAndStatusOne) {
    TestSupport::TempDir dir("heist-script");
    const std::string path = WriteScript(dir, "press.txt", "wait LevelGeneratedEvent\n+1 press Nowhere\n+1 end\n");
    RunResult r = RunHeist({"--offline", "--data-dir", dir.File("data"), "--script", path});
    // Status 1 stands for a script that failed while running, as opposed to 2 for one refused
    // beforehand.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(Contains(r.output, "script " + path + ":2: no active button named 'Nowhere'")) << r.output;
}

}  // namespace

namespace {

// The report's consent line: inside the region (a French locale) the pop-up
// shows on a first run and tracking waits for an answer; outside (a US
// locale) the pop-up never shows and tracking is allowed.
TEST(HeistApp, TheReportGivesTheConsentVerdictOfTheDevicesRegion) {
    TestSupport::TempDir dir("heist-app-consent");
    // All three variables are covered, because LC_ALL and LC_MESSAGES take precedence over LANG.
    // They are unset below so that LANG alone decides the region the child sees.
    TestSupport::ScopedEnv env({"LANG", "LC_ALL", "LC_MESSAGES"});
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    RunResult inside = RunHeist({"--data-dir", dir.File("fr"), "--seconds", "0.1", "--offline"});
    ASSERT_EQ(inside.exitCode, 0) << inside.output;
    // The expected text stops after the word policy, which leaves the policy's own value open; the
    // rest of the line is checked separately.
    EXPECT_TRUE(Contains(inside.output, "\nconsent: region FR (inside), pop-up shown this run: yes, policy "))
        << inside.output;
    EXPECT_TRUE(Contains(inside.output, ": stored answer none, back-end record none, canTrack false\n")) << inside.output;
    ::setenv("LANG", "en_US.UTF-8", 1);
    // A directory of its own, so nothing stored by the first run can influence the verdict for the
    // second region.
    RunResult outside = RunHeist({"--data-dir", dir.File("us"), "--seconds", "0.1", "--offline"});
    ASSERT_EQ(outside.exitCode, 0) << outside.output;
    EXPECT_TRUE(Contains(outside.output, "\nconsent: region US (outside), pop-up shown this run: no, policy "))
        << outside.output;
    EXPECT_TRUE(Contains(outside.output, ", canTrack true\n")) << outside.output;
}

}  // namespace
