#pragma once
// ScriptRunner: plays a read PlayScript on frames that its caller steps. The
// frames of the run count from 1: before frame F it runs every line due at F
// (in order), then asks the caller to play frame F. It writes one trace line
// for each command run, each gameplay event raised (but the drag input of
// every physics step) and each change of the top screen, each with its frame.
//
// A run ends after an "end" command, after the frame of the last line, or
// when a line fails: a command's own failure, a wait for an event that has not
// come within WAIT_LIMIT_FRAMES frames, or an absolute frame that a wait
// before it carried the run past. Main thread only; the runner must outlive
// nothing but its own Run call (its event subscriptions end with it).

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/events/event_subscription.h"
#include "game/screens/screen_id.h"
#include "game/script/play_script.h"

class ScriptRunner {
public:
    static constexpr int64_t WAIT_LIMIT_FRAMES = 36000;
    using Trace = std::function<void(const std::string& line)>;

    struct Result {
        bool failed = false;
        ScriptError error;
        // Frames played.
        int64_t frames = 0;
    };

    ScriptRunner(PlayScript script, Trace trace);

    // `step` plays one frame.
    Result Run(const std::function<void()>& step);

    static const char* ScreenName(ScreenID screen);

private:
    enum class Due { Now, Later, Failed };
    Due CheckDue(const ScriptLine& line, ScriptError& error);
    void BecomeCurrent(std::size_t index);
    void Note(const std::string& text);
    void PollScreen();

    PlayScript m_script;
    Trace m_trace;
    int64_t m_frame = 1;
    std::size_t m_current = 0;
    // The frame the previous line ran at, and when the current line became current.
    int64_t m_previousFrame = 0;
    int64_t m_currentSince = 1;
    // Raises per event name, with the frame of the latest one.
    std::unordered_map<std::string, int64_t> m_raises;
    std::unordered_map<std::string, int64_t> m_lastRaiseFrame;
    // Raises of the current line's event when the line before it began to run.
    int64_t m_waitBaseline = 0;
    int64_t m_nextBaseline = 0;
    ScreenID m_screen = ScreenID::NONE;
    std::vector<SVCore::Events::EventSubscription> m_subscriptions;
};
