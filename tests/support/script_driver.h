#pragma once
// Plays a play script (game/script/play_script.h) on the frame driver: one
// frame of the driver's frame time per script frame, the real clock advanced
// with each. Header only: only the test folders of the game and above link
// the game. A script that does not read fails the test and plays nothing.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/random.h"
#include "game/script/play_script.h"
#include "game/script/script_runner.h"
#include "tests/support/frame_driver.h"

namespace TestSupport {

struct ScriptPlay {
    bool read = false;
    ScriptRunner::Result result;
    std::vector<std::string> trace;

    bool Traced(std::string_view text) const {
        for (const std::string& line : trace)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

inline ScriptPlay PlayScriptText(FrameDriver& driver, std::string_view text) {
    ScriptPlay play;
    ScriptReadResult read = PlayScriptReader::Read(text);
    if (!read.script) {
        ADD_FAILURE() << "script line " << read.error.lineNumber << ": " << read.error.reason;
        return play;
    }
    play.read = true;
    if (read.script->seed) Engine::Random::InitState(*read.script->seed);
    ScriptRunner runner(std::move(*read.script), [&play](const std::string& line) { play.trace.push_back(line); });
    play.result = runner.Run([&driver] { driver.Step(); });
    return play;
}

}  // namespace TestSupport
