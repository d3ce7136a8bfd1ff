/*
 * Plays a script by alternating between the lines due now and one step of the caller's frame. An
 * observer attached at construction counts raises per event, and CheckDue compares those counts
 * with a baseline taken before the previous line ran. Each line passes through BecomeCurrent,
 * which fixes its baseline and the start of its time limit. The observer holds a pointer to the
 * runner, so the object must stay in place while its subscriptions live.
 */
#include "game/script/script_runner.h"

#include "game/screens/game_screens.h"
#include "game/script/gameplay_event_names.h"
#include "game/script/play_script_commands.h"

ScriptRunner::ScriptRunner(PlayScript script, Trace trace) : m_script(std::move(script)), m_trace(std::move(trace)) {
    m_subscriptions = GameplayEventNames::Listen([this](const std::string& name, const std::string& argument) {
        // Chatty events are counted as well, so a script can wait for one although the trace
        // leaves it out.
        ++m_raises[name];
        m_lastRaiseFrame[name] = m_frame;
        if (!GameplayEventNames::Chatty(name)) Note("event " + name + (argument.empty() ? "" : " " + argument));
    });
}

const char* ScriptRunner::ScreenName(ScreenID screen) {
    switch (screen) {
        case ScreenID::NONE: return "NONE";
        case ScreenID::START_SCREEN: return "START_SCREEN";
        case ScreenID::GAME_SCREEN: return "GAME_SCREEN";
        case ScreenID::LEVEL_COMPLETE: return "LEVEL_COMPLETE";
        case ScreenID::GAME_OVER: return "GAME_OVER";
        case ScreenID::LEVEL_SELECT: return "LEVEL_SELECT";
    }
    return "?";
}

void ScriptRunner::Note(const std::string& text) {
    if (m_trace) m_trace("frame " + std::to_string(m_frame) + ": " + text);
}

// Compares with the last screen seen, so one that opens and closes between two polls leaves no
// trace line. A missing screens service counts as NONE.
void ScriptRunner::PollScreen() {
    const IGameScreens* screens = GameScreens::Get();
    const ScreenID top = screens ? screens->TopScreen() : ScreenID::NONE;
    if (top == m_screen) return;
    m_screen = top;
    Note(std::string("screen ") + ScreenName(top));
}

// The baseline was saved before the previous line's command ran; taking the count here instead
// would lose the raises that command caused.
void ScriptRunner::BecomeCurrent(std::size_t index) {
    m_current = index;
    m_currentSince = m_frame;
    m_waitBaseline = m_nextBaseline;
}

ScriptRunner::Due ScriptRunner::CheckDue(const ScriptLine& line, ScriptError& error) {
    switch (line.when) {
        case ScriptLine::When::AtFrame:
            // Possible after a wait or a "+" line whose real frame was not known when the script
            // was read.
            if (line.frame < m_frame) {
                error = {line.lineNumber, "frame " + std::to_string(line.frame) + " already passed (the run is at frame " +
                                              std::to_string(m_frame) + ")"};
                return Due::Failed;
            }
            return line.frame == m_frame ? Due::Now : Due::Later;
        case ScriptLine::When::AfterPrevious:
            // On the first line the previous frame is 0, so "+30" runs at frame 30; "+0" there
            // runs at frame 1, which needs the <= test.
            return m_previousFrame + line.frame <= m_frame ? Due::Now : Due::Later;
        case ScriptLine::When::AfterEvent: {
            const auto raised = m_raises.find(line.event);
            // If the event had come twice before the previous line and that line's command raises
            // it again, 3 > 2 ends the wait.
            if (raised != m_raises.end() && raised->second > m_waitBaseline) {
                // A raise before this frame began lets the line run now; one of this frame's commands, next frame.
                if (m_lastRaiseFrame[line.event] < m_frame) return Due::Now;
                return Due::Later;
            }
            // Tested after the raises, so an event that came just in time still wins. A line
            // current since frame 10 fails at frame 36010.
            if (m_frame - m_currentSince >= WAIT_LIMIT_FRAMES) {
                error = {line.lineNumber,
                         line.event + " did not come within " + std::to_string(WAIT_LIMIT_FRAMES) + " frames"};
                return Due::Failed;
            }
            return Due::Later;
        }
    }
    return Due::Later;
}

ScriptRunner::Result ScriptRunner::Run(const std::function<void()>& step) {
    Result result;
    m_frame = 1;
    m_previousFrame = 0;
    m_nextBaseline = 0;
    BecomeCurrent(0);
    PollScreen();
    bool ended = false;
    while (!ended) {
        // The lines due before this frame.
        while (m_current < m_script.lines.size()) {
            const ScriptLine& line = m_script.lines[m_current];
            ScriptError error;
            const Due due = CheckDue(line, error);
            if (due == Due::Failed) {
                result.failed = true;
                result.error = error;
                return result;
            }
            // Lines run strictly in order: one that is not due holds back those behind it.
            if (due == Due::Later) break;
            // Raises from here on count for a wait on the next line.
            if (m_current + 1 < m_script.lines.size()) {
                // Must come before the command runs, or a raise it causes would already be in the
                // baseline and the next wait would miss it.
                const auto raised = m_raises.find(m_script.lines[m_current + 1].event);
                m_nextBaseline = raised == m_raises.end() ? 0 : raised->second;
            }
            // Set for a bare wait too, so a "+5" after it counts from the frame on which the wait
            // was met.
            m_previousFrame = m_frame;
            if (!line.command.empty()) {
                std::string text = line.command;
                for (const std::string& a : line.args) text += " " + a;
                Note(text + " (line " + std::to_string(line.lineNumber) + ")");
                const PlayScriptCommands::Command* command = PlayScriptCommands::Find(line.command);
                PlayScriptCommands::Outcome outcome;
                if (command && command->run) outcome = command->run(line);
                // Polled before the outcome is looked at, so a screen change made by a failing or
                // ending command is still traced.
                PollScreen();
                if (outcome.failure) {
                    result.failed = true;
                    result.error = {line.lineNumber, *outcome.failure};
                    return result;
                }
                // Leaves before step, so an "end" at frame 100 gives 99 frames played.
                if (outcome.endRun) return result;
            }
            BecomeCurrent(m_current + 1);
        }
        // Past the last line, the frame of the last line still plays.
        if (m_current >= m_script.lines.size()) ended = true;
        // An empty script also gets here once and plays one frame. The frame number goes up only
        // after the poll, so events and screen changes from the step carry the number of the frame
        // that made them.
        step();
        ++result.frames;
        PollScreen();
        ++m_frame;
    }
    return result;
}
