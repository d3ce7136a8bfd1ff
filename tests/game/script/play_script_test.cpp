// The play script: the reader's forms and every refusal as one table, and the
// runner on a bare engine (frames of a line, waits on gameplay events, a press
// of a named button, a wait that never ends, a frame a wait carried past).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "game/events/gameplay_events.h"
#include "game/script/play_script.h"
#include "game/script/play_script_commands.h"
#include "game/script/script_runner.h"
#include "tests/support/frame_driver.h"
#include "tests/support/script_driver.h"

namespace {

using When = ScriptLine::When;

TEST(PlayScriptReaderTest, ReadsEveryFormOfALine) {
    const ScriptReadResult read = PlayScriptReader::Read(
        "seed 42\n"
        "# a comment line\n"
        "\n"
        "10 down 0 1920   # on the screen's edge\n"
        "+5 move 1080 0.5\n"
        "wait GameStarted\n"
        "wait PlayerCaughtEvent press Play\n"
        "+0 up\n"
        "20 end");
    // Stops the test here on a failed read, since everything below looks inside the optional
    // script.
    ASSERT_TRUE(read.script) << read.error.lineNumber << ": " << read.error.reason;
    const PlayScript& s = *read.script;
    EXPECT_EQ(s.seed, 42u);
    ASSERT_EQ(s.lines.size(), 6u);
    EXPECT_EQ(s.lines[0].lineNumber, 4);
    EXPECT_EQ(s.lines[0].when, When::AtFrame);
    EXPECT_EQ(s.lines[0].frame, 10);
    EXPECT_EQ(s.lines[0].command, "down");
    EXPECT_EQ(s.lines[0].args, (std::vector<std::string>{"0", "1920"}));
    EXPECT_EQ(s.lines[1].when, When::AfterPrevious);
    // The reader keeps the distance of 5 as written and does not add it to the previous frame; the
    // kind of line says how the number is meant.
    EXPECT_EQ(s.lines[1].frame, 5);
    EXPECT_EQ(s.lines[2].when, When::AfterEvent);
    EXPECT_EQ(s.lines[2].event, "GameStarted");
    // A wait may stand alone and only hold up the lines below it, which leaves its command empty.
    EXPECT_TRUE(s.lines[2].command.empty());
    EXPECT_EQ(s.lines[3].command, "press");
    EXPECT_EQ(s.lines[3].args, std::vector<std::string>{"Play"});
    // An absolute frame after a wait is checked when the run gets there.
    EXPECT_EQ(s.lines[5].frame, 20);
}

// One row of the table: the script, the line the error must name, counted from 1, and a piece of
// the expected reason.
struct Refusal {
    const char* script;
    int line;
    const char* reason;
};

class PlayScriptRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(PlayScriptRefusalTest, NamesTheLineAndTheReason) {
    const Refusal& r = GetParam();
    const ScriptReadResult read = PlayScriptReader::Read(r.script);
    ASSERT_FALSE(read.script) << r.script;
    EXPECT_EQ(read.error.lineNumber, r.line) << r.script;
    // Looks for a part of the message, so the table holds only the telling words and the rest of
    // the wording may change.
    EXPECT_NE(read.error.reason.find(r.reason), std::string::npos) << read.error.reason;
}

// Many rows sit right at a limit: 1081 and 1920.5 are just off the screen, and 4294967296 is one
// more than 32 bits can hold. In the third ordering row 10 and +5 make 15, so an absolute 14 comes
// too early.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayScriptRefusalTest,
    ::testing::Values(Refusal{"10 jump", 1, "unknown command 'jump'"},
                      Refusal{"# fine\n10 down 1081 5", 2, "off the 1080 x 1920 screen"},
                      Refusal{"10 down 5 1920.5", 1, "off the"},
                      Refusal{"10 down -1 5", 1, "wants X Y"},
                      Refusal{"10 down 5", 1, "wants X Y"},
                      Refusal{"10 move 1e3 5", 1, "wants X Y"},
                      Refusal{"20 up\n10 up", 2, "before the previous line's frame 20"},
                      Refusal{"10 up\n+5 up\n14 up", 3, "before the previous line's frame 15"},
                      Refusal{"wait NoSuchEvent", 1, "unknown event 'NoSuchEvent'"},
                      Refusal{"wait", 1, "wants an event name"},
                      Refusal{"0 up", 1, "frames count from 1"},
                      Refusal{"+x up", 1, "no count of frames"},
                      Refusal{"soon up", 1, "starts with a frame"},
                      Refusal{"10", 1, "no command"},
                      Refusal{"10 up 1", 1, "takes no arguments"},
                      Refusal{"10 press", 1, "one button name"},
                      Refusal{"10 up\nseed 3", 2, "seed only on the first line"},
                      Refusal{"seed -3", 1, "whole number"},
                      Refusal{"seed 4294967296", 1, "whole number"},
                      Refusal{"99999999999999999999 up", 1, "starts with a frame"}));

// The runner on a bare engine: frames, waits and presses.
class ScriptRunnerTest : public TestSupport::EngineTest {};

TEST_F(ScriptRunnerTest, RunsEachLineBeforeItsFrameAndWaitsForEvents) {
    // A gameplay event raised in frame 7 of the run.
    const int64_t first = Engine::Time::FrameCount();
    // The frames work out as 3, then 3 + 2 = 5. The event raised in frame 7 releases the waiting
    // line before frame 8, and +1 counts from there to 9. Since the end line stops the run before
    // its own frame, 8 frames are played.
    const TestSupport::ScriptPlay play = [&] {
        ScriptReadResult read = PlayScriptReader::Read(
            "3 down 100 100\n"
            "+2 move 100 300\n"
            "wait GameStarted up\n"
            "+1 end\n");
        // A lambda that returns a value cannot use the ASSERT macros, which return without one.
        EXPECT_TRUE(read.script);
        TestSupport::ScriptPlay p;
        ScriptRunner runner(std::move(*read.script), [&p](const std::string& line) { p.trace.push_back(line); });
        // The runner plays no frames itself: it calls this function once for each. The event goes
        // out after the step, when the frame counter has already moved on to 7.
        p.result = runner.Run([&] {
            driver.Step();
            if (Engine::Time::FrameCount() - first == 7) GameplayEvents::SendGameStartedEvent();
        });
        return p;
    }();
    EXPECT_FALSE(play.result.failed) << play.result.error.reason;
    EXPECT_EQ(play.trace, (std::vector<std::string>{"frame 3: down 100 100 (line 1)", "frame 5: move 100 300 (line 2)",
                                                    "frame 7: event GameStarted", "frame 8: up (line 3)",
                                                    "frame 9: end (line 4)"}));
    EXPECT_EQ(play.result.frames, 8) << "the end line's frame is not played";
    EXPECT_FALSE(Engine::Input::GetPointer()) << "the finger was lifted at frame 8";
}

TEST_F(ScriptRunnerTest, PressesTheActiveButtonOfThatNameOnly) {
    // The inactive button is created first under the same name, so a search that did not skip
    // inactive objects could find it before the one that is shown.
    auto* hidden = Engine::GameObject::Create("Play");
    hidden->AddComponent<Engine::Button>();
    hidden->SetActive(false);
    auto* shown = Engine::GameObject::Create("Play");
    auto* button = shown->AddComponent<Engine::Button>();
    int presses = 0;
    button->AddListener([&presses] { ++presses; });
    // The script has no end line; running out of lines also finishes a run without an error.
    const TestSupport::ScriptPlay ok = TestSupport::PlayScriptText(driver, "2 press Play\n");
    EXPECT_FALSE(ok.result.failed);
    EXPECT_EQ(presses, 1);

    button->SetInteractable(false);
    const TestSupport::ScriptPlay refused = TestSupport::PlayScriptText(driver, "1 up\n+1 press Play\n+1 end\n");
    EXPECT_TRUE(refused.result.failed);
    EXPECT_EQ(refused.result.error.lineNumber, 2);
    EXPECT_NE(refused.result.error.reason.find("no active button named 'Play'"), std::string::npos);
    EXPECT_EQ(presses, 1);
}

TEST_F(ScriptRunnerTest, AWaitEndsTheRunAfterItsLimitAndAPassedFrameFailsThere) {
    // Nothing raises the event, so the wait gives up after 36000 frames, ten minutes at 60 frames
    // a second. The up line acts before the first frame and adds none of its own, so the count
    // equals the limit exactly.
    const TestSupport::ScriptPlay waited = TestSupport::PlayScriptText(driver, "1 up\nwait GameOver\n+1 end\n");
    EXPECT_TRUE(waited.result.failed);
    EXPECT_EQ(waited.result.error.lineNumber, 2);
    EXPECT_NE(waited.result.error.reason.find("GameOver did not come within 36000 frames"), std::string::npos);
    EXPECT_EQ(waited.result.frames, ScriptRunner::WAIT_LIMIT_FRAMES);

    // The wait is answered at frame 3 (a raise from the previous line's command counts); frame 2 is past by then.
    PlayScriptCommands::Add({"raise", nullptr, [](const ScriptLine&) {
                                 // The default outcome reports no failure, so the run goes on to
                                 // the wait after the event has been sent.
                                 GameplayEvents::SendGameOverEvent();
                                 return PlayScriptCommands::Outcome{};
                             }});
    // The reader accepts frame 2 after a wait, since it cannot know when the event will come. Only
    // the runner, already at frame 3, can refuse it.
    const TestSupport::ScriptPlay passed = TestSupport::PlayScriptText(driver, "2 raise\nwait GameOver\n2 up\n");
    EXPECT_TRUE(passed.result.failed);
    EXPECT_EQ(passed.result.error.lineNumber, 3);
    EXPECT_NE(passed.result.error.reason.find("frame 2 already passed"), std::string::npos);
}

TEST_F(ScriptRunnerTest, AddedCommandsGoWithTheReset) {
    // With both functions null the reader still accepts the command and its argument, which is all
    // this test needs; the line is read but never run.
    PlayScriptCommands::Add({"ads", nullptr, nullptr});
    EXPECT_TRUE(PlayScriptReader::Read("1 ads finish").script);
    // The command table is shared by all tests in the process, so the reset has to drop what one
    // test added or later tests would accept it too.
    TestSupport::ResetRunState();
    EXPECT_FALSE(PlayScriptReader::Read("1 ads finish").script);
    EXPECT_TRUE(PlayScriptReader::Read("1 up").script) << "the game's own commands stay";
}

}  // namespace
