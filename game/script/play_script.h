#pragma once
// PlayScript: a scripted play, the stand-in for a finger on a headless
// machine. A script is text, one command per line; "#" starts a comment and
// blank lines are skipped. Each command line starts with when it runs:
//   120 CMD ...        at frame 120 of the run (frames count from 1)
//   +30 CMD ...        30 frames after the previous line ran
//   wait EVENT [CMD]   on the frame after the next raise of the gameplay event
//                      EVENT (a raise caused by the previous line counts)
// The first line may instead be "seed N", the engine's random seed for the run.
// Commands come from a table (PlayScriptCommands): each checks its arguments
// when the script is read and runs when its frame comes.
//
// Read() refuses the whole script at its first bad line, with the line
// number and the reason; nothing of it runs then.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptLine {
    enum class When { AtFrame, AfterPrevious, AfterEvent };
    int lineNumber = 0;
    When when = When::AtFrame;
    // The frame (AtFrame) or the count of frames (AfterPrevious).
    int64_t frame = 0;
    // The event's name (AfterEvent).
    std::string event;
    // The command's name and its arguments, as written; empty for a bare wait.
    std::string command;
    std::vector<std::string> args;
};

struct PlayScript {
    std::optional<uint32_t> seed;
    std::vector<ScriptLine> lines;
};

struct ScriptError {
    int lineNumber = 0;
    std::string reason;
};

struct ScriptReadResult {
    std::optional<PlayScript> script;
    ScriptError error;  // when there is no script
};

class PlayScriptReader {
public:
    static ScriptReadResult Read(std::string_view text);
    // A plain decimal number (digits with at most one point), or none.
    static std::optional<double> ParseNumber(std::string_view text);
    // A plain whole number that fits in 0 .. max, or none.
    static std::optional<int64_t> ParseCount(std::string_view text, int64_t max);
};
